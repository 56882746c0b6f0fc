// Kernel_system: binds the user names of the system builtins, and the system functions that
// are not dispatched builtins ('exit, 'sleep, 'parse, '?).
#include "System/kernel_system.hpp"

#include <cerrno>
#include <ctime>
#include <memory>

#include "Common/channel.hpp"
#include "Common/global.hpp"
#include "Common/printer.hpp"
#include "Syntax/lexbuf.hpp"
#include "System/input_output.hpp"
#include "Vm/auxfct.hpp"
#include "Vm/printer_term.hpp"
#include "Vm/environnement.hpp"

#include "dispatch.hpp"
#include "dispatch_sig.hpp"

namespace zel::Kernel_system {

zel_value exit_zel(const zel_value& v) {
  Global::exit_process(Valeur::is_int(v) ? v.int_payload() : 2);
}

zel_value sleep_zel(const zel_value& v) {
  if (!Valeur::is_int(v)) throw Global::Erreur("KERNEL_SYSTEM: sleep requires an integer argument");
  // A zero or negative count becomes 0 seconds, so the call returns at once. nanosleep writes the
  // unslept time back into the same struct: a signal 4 seconds into a 10 second sleep leaves 6,
  // and the loop resumes with those after polling for an interrupt.
  struct timespec left = {v.int_payload() > 0 ? v.int_payload() : 0, 0};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) Global::poll_interrupt();
  return Valeur::mk_undef("'sleep");
}

zel_value parse_zel(const zel_value& v) {
  // written_text drops one pair of surrounding double quotes, so a string value is read as the
  // sentences it contains, not as a string literal.
  std::unique_ptr<LexBuf> lb = LexBuf::from_string(Input_output::written_text(v));
  for (;;) {
    // Taken before the step, to tell afterwards whether it consumed any text.
    size_t before = lb->offset();
    if (Global::analyse_et_exec(false, *lb)) break;
    // Both tests are needed: the step that reads the last sentence may also reach the end, but it
    // has moved the offset, so the loop goes round once more.
    if (lb->offset() == before && lb->at_end()) break;  // a step that read nothing at the end
  }
  return Valeur::mk_undef("parse");
}

zel_value print_zel(const zel_value& v) { return Printer::pfvalue(v); }

namespace {

// The parameter exists only because fun_1 wraps one-argument functions; its value is ignored.
zel_value listvar(const zel_value&) { return Printer_term::list_var_in_seq(); }

void bind(const char* name, const zel_value& v) {
  Environnement::addenv_unique(name, Environnement::var_mode::Impur, v);
}

}  // namespace

void entry() {
  Global::register_version("$RCSfile: kernel_system.cpp,v $", "$Revision: 1.1 $",
                           "$Date: 2006-04-24 10:00:00 $");
  Channel& out = Channel::out();
  out.write("(* loading kernel functions on SYSTEM into user-space ... ");
  out.flush();
  using Valeur::fun_1;
  using Valeur::fun_2;
  using Valeur::fun_3;
  using Valeur::fun_6;
  // The number in fun_N must match the parameter count of the wrapped function: here a descriptor
  // name and a value.
  bind("'<<", fun_2(Dispatch::__out));
  bind("'<<<", fun_2(Dispatch::__forceout));
  bind("'close", fun_1(Dispatch::__close));
  bind("'read_line", fun_1(Dispatch::__readline));
  bind("'open", fun_2(Dispatch::__openio));
  bind("'is_opened", fun_1(Dispatch::__isopened));
  bind("'time", fun_1(Dispatch::__time));
  bind("'fold_io", fun_3(Dispatch::__foldio));
  // Six arguments: descriptor name, collection, element function, then the opening, separator and
  // closing values.
  bind("'print_coll", fun_6(Dispatch::__printcoll));
  bind("'uprint_coll", fun_6(Dispatch::__uprintcoll));
  bind("'print_coll2", fun_3(Dispatch::__fprintcollrec));
  bind("'trace", fun_1(Dispatch::__traceFctCall));
  bind("'untrace", fun_1(Dispatch::__untraceFctCall));
  bind("'set_error_handler", fun_1(Dispatch::__setCurrentErrorHandler));
  bind("'reset_default_error_handler", fun_1(Environnement::resetCurrentErrorHandler));
  bind("'exit", fun_1(exit_zel));
  bind("'sleep", fun_1(sleep_zel));
  bind("'abort", fun_1(Valeur::abort_evaluation));
  bind("'top_level", fun_1(Valeur::set_top_level));
  // Already a function value, so it is bound without a fun_N wrapper.
  bind("'while", Dispatch_sig::fun_whilezel());
  bind("'listvar", fun_1(listvar));
  bind("'?", fun_1(print_zel));
  bind("'parse", fun_1(parse_zel));
  bind("'system", fun_1(Dispatch::__system));
  bind("'!!", fun_2(Auxfct::assertion));
  out.write("done *)\n");
  out.flush();
}

}  // namespace zel::Kernel_system
