// The script's actions, used strictly in order. The wait-for actions at the
// head are performed whenever the next action is needed, so a wait written
// before an answer happens while its box shows.
#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "ui/script/script.h"
#include "ui/script/transcript.h"

namespace ui::script {

struct WaitTimes {
    // How long a wait-for waits for its file before the script goes on.
    std::chrono::milliseconds timeout{std::chrono::seconds(120)};
    std::chrono::milliseconds pollInterval{std::chrono::milliseconds(20)};
};

class ActionQueue {
public:
    ActionQueue(const std::vector<Action>& actions, Transcript& transcript, WaitTimes times);

    // The next action, after the waits at the head; nullptr when the script
    // is used up.
    const Action* Next();
    // Uses up the next action; call only after Next() gave one.
    Action Take();

private:
    void WaitFor(const std::string& path);

    std::deque<Action> actions_;
    Transcript& transcript_;
    WaitTimes times_;
};

}  // namespace ui::script
