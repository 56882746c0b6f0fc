// Checksum: the digests of the source files, shown by the version listing.
#pragma once

#include <string>

namespace zel::Checksum {

void entry();
// One step of filling the table: digest and path texts alternate.
void add(const std::string& text);
// The digest of the entry whose file name (the key after its last slash) is name.
std::string lookup(const std::string& name);

}  // namespace zel::Checksum
