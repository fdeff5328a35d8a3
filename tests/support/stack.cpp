/*
 * Runs the work on a second thread whose stack is a buffer owned here, and copies that buffer once
 * the thread has ended.
 */
#include "tests/support/stack.h"

#include <array>
#include <memory>
#include <stdexcept>

#include <pthread.h>

namespace vexlo::test {

Bytes stack_after(std::function<void()> work) {
    // The first call of a shared function saves the vector registers, whatever is in them.
    work();

    struct alignas(1 << 16) Stack : std::array<std::uint8_t, 1 << 20> {};
    // Value-initialised, so the buffer starts as zeros and other values come from the thread's
    // run.
    const auto stack = std::make_unique<Stack>();
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, stack->data(), stack->size());
    const auto run = [](void* function) -> void* {
        (*static_cast<std::function<void()>*>(function))();
        return nullptr;
    };
    pthread_t thread{};
    if (pthread_create(&thread, &attributes, run, &work) != 0)
        throw std::runtime_error("no thread");
    // The join must precede the copy, as the thread writes to the buffer until it ends.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return {stack->begin(), stack->end()};
}

}  // namespace vexlo::test
