// Completion: the words offered by the line editor's completion.
#include "Syntax/completion.hpp"

namespace zel::Completion {
void entry() {}
void start_completion() {}
}  // namespace zel::Completion
