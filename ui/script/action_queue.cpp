/*
 * Keeps the script's actions in a deque and hands them out front first: Next performs and drops
 * any wait-for actions at the head, polling for each file, before exposing the next other action,
 * which Take then removes.
 */
#include "ui/script/action_queue.h"

#include <filesystem>
#include <thread>

namespace ui::script {

ActionQueue::ActionQueue(const std::vector<Action>& actions, Transcript& transcript, WaitTimes times)
    : actions_(actions.begin(), actions.end()), transcript_(transcript), times_(times) {}

const Action* ActionQueue::Next() {
    // Each wait is popped before it runs, so one that timed out is not tried again on the next
    // call.
    while (!actions_.empty() && actions_.front().kind == ActionKind::WaitFor) {
        const std::string path = actions_.front().path;
        actions_.pop_front();
        WaitFor(path);
    }
    return actions_.empty() ? nullptr : &actions_.front();
}

Action ActionQueue::Take() {
    Action action = std::move(actions_.front());
    actions_.pop_front();
    return action;
}

void ActionQueue::WaitFor(const std::string& path) {
    transcript_.Line("wait-for: " + path);
    const std::filesystem::path file(std::u8string(path.begin(), path.end()));
    const auto deadline = std::chrono::steady_clock::now() + times_.timeout;
    std::error_code error;
    while (!std::filesystem::exists(file, error)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            transcript_.Line("wait-for: timed out, going on");
            return;
        }
        std::this_thread::sleep_for(times_.pollInterval);
    }
}

}  // namespace ui::script
