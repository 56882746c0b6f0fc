// Completion: the words offered by the line editor's completion.
#pragma once

namespace zel::Completion {
void entry();
void start_completion();
}  // namespace zel::Completion
