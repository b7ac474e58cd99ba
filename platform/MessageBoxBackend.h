#pragma once
// Where message boxes go: a replaceable back-end. Without one installed, the
// box is written to stderr and counts as not shown.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace pelm::platform {

enum class MessageBoxButtons { Ok, OkCancel, YesNo };
enum class MessageBoxIcon { None, Information, Warning, Error };
enum class MessageBoxAnswer { Ok, Cancel, Yes, No, Abort, Retry, Ignore, TryAgain, Continue, NotShown };

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    MessageBoxIcon icon = MessageBoxIcon::None;
    const void* owner = nullptr;  // the owning framework window, or null
    uint64_t ownerWindow = 0;     // that window's window-system id, 0 without
};

class MessageBoxBackend {
public:
    virtual ~MessageBoxBackend() = default;
    // Shows the box modally and answers the user's choice.
    virtual MessageBoxAnswer Show(const MessageBoxRequest& request) = 0;
};

// Installs a back-end (null restores the default); answers the previous one.
MessageBoxBackend* SetMessageBoxBackend(MessageBoxBackend* backend);
MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& request);
// The box without a display: the text goes to stderr, the box counts as not shown.
MessageBoxAnswer ShowMessageBoxOnStderr(const MessageBoxRequest& request);

// Records every request and answers from a script (NotShown once it runs out).
class MemoryMessageBoxBackend : public MessageBoxBackend {
public:
    MessageBoxAnswer Show(const MessageBoxRequest& request) override;
    void Script(MessageBoxAnswer answer) { m_answers.push_back(answer); }

    std::vector<MessageBoxRequest> requests;

private:
    std::deque<MessageBoxAnswer> m_answers;
};

}  // namespace pelm::platform
