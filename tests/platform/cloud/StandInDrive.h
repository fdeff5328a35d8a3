#pragma once

#include <QStringList>
#include <deque>

namespace vexlo::test {

/// The files and folders that a stand-in holds. Paths are like "photos/a.png", and "" is the root.
class StandInDrive {
public:
    struct Node {
        QString id;
        const Node* parent = nullptr;
        QString name;
        bool folder = true;
        QByteArray content = {};
        bool trashed = false;

        QString Path() const;
        bool InTrash() const { return trashed || (parent && parent->InTrash()); }
    };

    explicit StandInDrive(const QString& root_id) { nodes_.push_back({root_id, nullptr, {}}); }

    /// Adds a file, and the folders above it. A path that ends in "/" adds folders only.
    void Put(const QString& path, const QByteArray& content = {});
    Node& Add(const Node& parent, const QString& name, bool folder, const QByteArray& content = {});

    /// These three give null for what is missing or in the trash. Names match in any case.
    Node* ById(const QString& id);
    Node* ByPath(const QString& path);
    Node* Child(const Node& parent, const QString& name);

    Node& Root() { return nodes_.front(); }
    /// All but the root and the trash, the newest first: children come before their folders.
    QList<const Node*> Live() const;
    /// Sorted, with "/" after the folders.
    QStringList Paths() const;

private:
    std::deque<Node> nodes_;
};

}  // namespace vexlo::test
