// Stub_unix: the temporary-file primitive.
#pragma once

#include <string>
#include <utility>

namespace zel::Stub_unix {

// Creates a new file from a template ending in XXXXXX (the template itself is not changed) and
// returns its name and its open descriptor (closed on exec). Throws Failure when it cannot.
std::pair<std::string, int> unix_mkstemp(const std::string& templ);

}  // namespace zel::Stub_unix
