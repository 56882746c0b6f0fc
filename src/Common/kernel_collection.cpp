// Kernel_collection: binds the user names of the generic collection builtins and every type
// name registered at start-up; also the binding helpers that all kernel units share.
#include "Common/kernel_collection.hpp"

#include <string>
#include <vector>

#include "Common/channel.hpp"
#include "Common/global.hpp"
#include "Common/type.hpp"
#include "Common/type_descriptor.hpp"
#include "dispatch.hpp"

namespace zel::Kernel_collection {

// Fills the user environment with the collection builtins and the type predicates, reporting
// progress on one output line. entry() opens that line, binds the fixed names, then walks the type
// table and closes the line. open_line leaves its text without a newline and flushes it before the
// bindings start, and close_line completes it, so the two are called as a pair around the work.
void open_line(const char* what) {
  Channel& out = Channel::out();
  out.write(std::string("(* loading kernel functions on ") + what + " into user-space ... ");
  out.flush();
}

// Called after the last binding: if one throws, the progress line stays without its "done".
void close_line() { Channel::out().write("done *)\n"); }

void entry() {
  using namespace Dispatch;
  Global::register_version("$RCSfile: kernel_collection.cpp,v $", "$Revision: 1.1 $",
                           "$Date: 2006-04-21 20:51:16 $");
  open_line("COLLECTION");
  // The fixed names start with a quote, the mark that Global::is_sys_var tests for.
  impure("'raise", builtin_value(__raiseFct));
  impure("'try", builtin_value(__tryFct));
  // This and the next three wrap Type functions with fun_1 directly; elsewhere the overload of
  // builtin_value picks the wrapper from the argument count.
  impure("'collection_name", Valeur::fun_1(Type::collection_name));
  impure("'pospredicate_from_coll", Valeur::fun_1(Type::pospredicate_from_coll));
  impure("'empty_from_coll", Valeur::fun_1(Type::empty_from_coll));
  impure("'predicate_from_coll", Valeur::fun_1(Type::predicate_from_coll));
  impure("'set_color", builtin_value(__setColor));
  pure("'size", builtin_value(__size));
  pure("'empty", builtin_value(__empty));
  impure("'extension", builtin_value(__extension));
  impure("'hd", builtin_value(__hd));
  impure("'tl", builtin_value(__tl));
  impure("'last", builtin_value(__last));
  impure("'take", builtin_value(__take));
  impure("'sort", builtin_value(__sort));
  impure("'map", builtin_value(__map));
  impure("'fold", builtin_value(__fold));
  impure("'iter", builtin_value(__iter));
  impure("'iter_indexed", builtin_value(__iterindexed));
  impure("'map_indexed", builtin_value(__mapindexed));
  impure("'fold_indexed", builtin_value(__foldindexed));
  impure("'forall", builtin_value(__forall));
  impure("'exists", builtin_value(__exists));
  impure("'count", builtin_value(__count));
  impure("'member", builtin_value(__member));
  impure("'shape", builtin_value(__shape));
  impure("'neighbors", builtin_value(__neighbors));
  impure("'iota", builtin_value(__iota));
  impure("'filter", builtin_value(__filter));
  impure("'flatten", builtin_value(__flatten));
  impure("'partition", builtin_value(__partition));
  impure("'partition_eq", builtin_value(__partitioneq));
  impure("'cons", builtin_value(__cons));
  // A second user name for the function already bound to 'cons.
  impure("'::", builtin_value(__cons));
  impure("'append", builtin_value(__append));
  impure("'join", builtin_value(__join));
  impure("'inter", builtin_value(__inter));
  impure("'diff", builtin_value(__diff));
  impure("'subset", builtin_value(__subset));

  // Every type name, pure, to its predicate. A name registered twice is bound once, to the
  // visible (newest) descriptor, which the walk meets first.
  std::vector<std::string> seen;
  // Only types in the table at this moment get a name, so they must be registered before entry()
  // runs.
  for (const auto& [name, t] : Type::table_entries()) {
    bool bound = false;
    for (const std::string& s : seen) bound |= s == name;
    // Binding a name twice is an internal error in the environment, hence the skip: entries named
    // A, B, A give two bindings, and the third entry is passed over.
    if (bound) continue;
    seen.push_back(name);
    pure(name.c_str(), t->predicate);
  }
  close_line();
}

}  // namespace zel::Kernel_collection
