// Startup: runs every unit's initialiser in the documented order, from the lowest layer up.
// Slot numbers, type uids, start-up lines and registry orders all follow from this order.
#include "Syntax/startup.hpp"

#include "AChain/def_achain.hpp"
#include "AChain/kernel_achain.hpp"
#include "Bag/def_bag.hpp"
#include "Bag/kernel_bag.hpp"
#include "Common/global.hpp"
#include "Common/kernel_collection.hpp"
#include "Common/printer.hpp"
#include "Common/type.hpp"
#include "Common/valeur.hpp"
#include "Gab/def_gab.hpp"
#include "Gbf/def_gbf.hpp"
#include "Gbf/kernel_gbf.hpp"
#include "Graph/Del/def_del.hpp"
#include "Graph/Del/kernel_del.hpp"
#include "Graph/Generique/def_graph_generique.hpp"
#include "Graph/Graph/def_graph.hpp"
#include "Graph/Graph/kernel_graph.hpp"
#include "Graph/Prox/def_prox.hpp"
#include "Graph/Prox/kernel_prox.hpp"
#include "Libs/gsl_random.hpp"
#include "Libs/hash.hpp"
#include "Qmf/def_qmf.hpp"
#include "Qmf/kernel_qmf.hpp"
#include "Rec/def_rec.hpp"
#include "Rec/kernel_rec.hpp"
#include "Ring/def_ring.hpp"
#include "Ring/kernel_ring.hpp"
#include "Scalar/kernel_scalar.hpp"
#include "Scalar/printer_scalar.hpp"
#include "Scalar/type_scalar.hpp"
#include "Seq/def_seq.hpp"
#include "Seq/kernel_seq.hpp"
#include "Set/def_set.hpp"
#include "Set/kernel_set.hpp"
#include "Syntax/checksum.hpp"
#include "Syntax/completion.hpp"
#include "Syntax/eval.hpp"
#include "Syntax/keywords.hpp"
#include "Syntax/ledit.hpp"
#include "Syntax/lexer.hpp"
#include "Syntax/parser_driver.hpp"
#include "System/input_output.hpp"
#include "System/kernel_system.hpp"
#include "Vm/auxfct.hpp"
#include "Vm/byte_code.hpp"
#include "Vm/combinatorise.hpp"
#include "Vm/compile.hpp"
#include "Vm/environnement.hpp"
#include "Vm/kombinator.hpp"
#include "Vm/macro.hpp"
#include "Vm/optimise_combinateur.hpp"
#include "Vm/options.hpp"
#include "Vm/printer_code.hpp"
#include "Vm/printer_term.hpp"
#include "Vm/terme.hpp"
#include "dispatch.hpp"
#include "dispatch_sig.hpp"

namespace zel::Startup {

void initialise_units() {
  // Shared settings and the version registry, hash tables, random values.
  Global::entry();
  Hash::entry();
  Gsl_random::entry();
  // Values and the global environment (which installs the default error handler).
  Valeur::entry();
  Environnement::entry();
  // Forward slots of the builtins.
  Dispatch_sig::entry();
  // Types and the generic printer.
  Type::entry();
  Type_scalar::entry();
  Printer::entry();
  Auxfct::entry();
  // Collection kinds.
  Printer_scalar::entry();
  Def_prox::entry();
  Def_del::entry();
  Def_graph::entry();
  Def_achain::entry();
  Def_graph_generique::entry();
  Def_qmf::entry();
  Def_gbf::entry();
  Def_gab::entry();
  Def_bag::entry();
  Def_rec::entry();
  Def_set::entry();
  Def_ring::entry();
  Def_seq::entry();
  // Terms.
  Terme::entry();
  Printer_term::entry();
  Printer_code::entry();
  // Input/output descriptors.
  Input_output::entry();
  // Dispatch: fills every forward slot.
  Dispatch::entry();
  // Evaluator.
  Byte_code::entry();
  Combinatorise::entry();
  Optimise_combinateur::entry();
  Kombinator::entry();
  Compile::entry();
  Options::entry();
  // Desugaring.
  Macro::entry();
  // Builtin names.
  Kernel_system::entry();
  Kernel_scalar::entry();
  Kernel_collection::entry();
  Kernel_seq::entry();
  Kernel_ring::entry();
  Kernel_bag::entry();
  Kernel_set::entry();
  Kernel_rec::entry();
  Kernel_qmf::entry();
  Kernel_gbf::entry();
  Kernel_achain::entry();
  Kernel_graph::entry();
  Kernel_del::entry();
  Kernel_prox::entry();
  // Front end.
  Parser::entry();
  Keyword::entry();
  Completion::entry();
  Ledit::entry();
  Lexer::entry();
  // The version table.
  Checksum::entry();
}

void run() {
  initialise_units();
  Eval::entry();
  Global::exit_process(0);
}

}  // namespace zel::Startup
