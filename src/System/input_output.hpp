// Input_output: the table of named input/output descriptors and the builtins that read, write
// and close them, run commands and tell the time.
//
// A descriptor is designated by its name. The table maps each open name to its record (kind,
// mode, channel); a name is in the table exactly while its channel is open, except for the
// standard streams, which stay open when their names are removed.
#pragma once

#include <string>
#include <vector>

#include "Common/format.hpp"
#include "Common/valeur.hpp"

namespace zel::Input_output {

// Registers the unit, binds 'stdin, 'stdout and 'stderr, and creates the table.
void entry();
// Closes every descriptor of the table in its visiting order: one line on standard output per
// file or process descriptor, nothing for the standard streams. The table is empty afterwards.
void close_all();

// The table with only the three standard descriptors, and the forced-name counter at 0. What
// the table held is dropped (its channels are closed without a line).
void reset_descriptors();
// The names in the table, in its visiting order.
std::vector<std::string> descriptor_names();

// The text a value is written as: its formatted printed form without one pair of surrounding
// double quotes.
std::string written_text(const zel_value& v);
// How a waited-for process ended, from its wait status.
std::string describe_end(int wait_status);

// --- Builtins (the dispatch calls these with the payloads of their arguments) ---------------
zel_value _out_string_any(const std::string& name, const zel_value& v);
zel_value _forceout_string_any(const std::string& name, const zel_value& v);
zel_value _openio_string_int(const std::string& name, int32_t mode);
zel_value _close_string(const std::string& name);
zel_value _isopened_string(const std::string& name);
zel_value _readline_string(const std::string& name);
zel_value _foldio_funct_any_string(Fn* f, const zel_value& z, const std::string& name);
zel_value _printcoll_string_any_funct_any_any_any(const std::string& name, const zel_value& coll,
                                                  Fn* f, const zel_value& opening,
                                                  const zel_value& separator,
                                                  const zel_value& closing);
zel_value _uprintcoll_string_any_funct_any_any_any(const std::string& name, const zel_value& coll,
                                                   Fn* f, const zel_value& opening,
                                                   const zel_value& separator,
                                                   const zel_value& closing);
zel_value _fprintcollrec_string_any_seq(const std::string& name, const zel_value& v,
                                        const collection_payload& rules);
zel_value _fprintcollrecpar_outBufferF_any_seq(Format::Formatter& ff, const zel_value& v,
                                               const collection_payload& rules);
zel_value _system_string(const std::string& command);
zel_value _time_any(const zel_value& ignored);

}  // namespace zel::Input_output
