/*
 * Sends each message box to one process-wide back-end held in an atomic pointer, falling back to
 * stderr when none is installed. The in-memory back-end records every request and replays scripted
 * answers.
 */
#include "platform/MessageBoxBackend.h"

#include <atomic>
#include <cstdio>

namespace pelm::platform {
namespace {

std::atomic<MessageBoxBackend*> g_backend {nullptr};

}  // namespace

MessageBoxBackend* SetMessageBoxBackend(MessageBoxBackend* backend)
{
    return g_backend.exchange(backend);
}

MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& request)
{
    // Loaded once, so the back-end tested for null is the same one called, even if another thread
    // swaps it in between.
    MessageBoxBackend* backend = g_backend.load();
    return backend ? backend->Show(request) : ShowMessageBoxOnStderr(request);
}

MessageBoxAnswer ShowMessageBoxOnStderr(const MessageBoxRequest& request)
{
    // No display of our own: the text reaches the user through stderr.
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    return MessageBoxAnswer::NotShown;
}

MessageBoxAnswer MemoryMessageBoxBackend::Show(const MessageBoxRequest& request)
{
    requests.push_back(request);
    if (m_answers.empty())
        return MessageBoxAnswer::NotShown;
    // Answers are used first in, first out: scripting Yes then No answers the first box Yes and
    // the second No.
    MessageBoxAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

}  // namespace pelm::platform
