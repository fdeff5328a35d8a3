/*
 * Keeps the tree as a flat deque in which each node points to its parent, and finds nodes by
 * scanning it past the trash. Growing a deque at its end leaves references to its elements valid,
 * and the parent pointers and the results of `Add` depend on that.
 */
#include "tests/platform/cloud/StandInDrive.h"

namespace vexlo::test {

using Node = StandInDrive::Node;

QString Node::Path() const {
    // Stops below the root, whose name is empty: a node directly in the root gives its bare name.
    return parent && parent->parent ? parent->Path() + '/' + name : name;
}

void StandInDrive::Put(const QString& path, const QByteArray& content) {
    QStringList folders = path.split('/');
    const QString file = folders.takeLast();
    const Node* parent = &Root();
    for (const QString& name : folders) {
        const Node* existing = Child(*parent, name);
        parent = existing ? existing : &Add(*parent, name, true);
    }
    // "a/b/" splits into "a", "b" and an empty last piece, so only the folders are made.
    if (!file.isEmpty()) Add(*parent, file, false, content);
}

Node& StandInDrive::Add(const Node& parent, const QString& name, bool folder,
                        const QByteArray& content) {
    // The root already counts as one node, so the first id is 1001.
    nodes_.push_back({QString::number(1000 + nodes_.size()), &parent, name, folder, content});
    return nodes_.back();
}

Node* StandInDrive::ById(const QString& id) {
    for (Node& node : nodes_) {
        if (node.id == id && !node.InTrash()) return &node;
    }
    return nullptr;
}

Node* StandInDrive::ByPath(const QString& path) {
    Node* node = &Root();
    for (const QString& name : path.split('/', Qt::SkipEmptyParts)) {
        // Once a name is missing, null is carried through the rest of the path.
        if (node) node = Child(*node, name);
    }
    return node;
}

Node* StandInDrive::Child(const Node& parent, const QString& name) {
    for (Node& node : nodes_) {
        if (node.parent != &parent || node.InTrash()) continue;
        if (node.name.compare(name, Qt::CaseInsensitive) == 0) return &node;
    }
    return nullptr;
}

QList<const Node*> StandInDrive::Live() const {
    QList<const Node*> live;
    for (const Node& node : nodes_) {
        if (node.parent && !node.InTrash()) live.prepend(&node);
    }
    return live;
}

QStringList StandInDrive::Paths() const {
    QStringList paths;
    for (const Node* node : Live()) paths.append(node->Path() + (node->folder ? "/" : ""));
    paths.sort();
    return paths;
}

}  // namespace vexlo::test
