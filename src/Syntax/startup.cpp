// Startup: runs every unit's initialiser in the documented order, from the lowest layer up.
// Slot numbers, type uids, start-up lines and registry orders all follow from this order.
#include "Syntax/startup.hpp"

#include "AChain/def_achain.hpp"
#include "Bag/def_bag.hpp"
#include "Common/global.hpp"
#include "Common/valeur.hpp"
#include "Gab/def_gab.hpp"
#include "Gbf/def_gbf.hpp"
#include "Graph/Del/def_del.hpp"
#include "Graph/Generique/def_graph_generique.hpp"
#include "Graph/Graph/def_graph.hpp"
#include "Graph/Prox/def_prox.hpp"
#include "Libs/hash.hpp"
#include "Qmf/def_qmf.hpp"
#include "Rec/def_rec.hpp"
#include "Ring/def_ring.hpp"
#include "Seq/def_seq.hpp"
#include "Set/def_set.hpp"
#include "Syntax/completion.hpp"
#include "Syntax/eval.hpp"
#include "Syntax/ledit.hpp"
#include "System/input_output.hpp"
#include "Vm/environnement.hpp"

namespace zel::Startup {

void initialise_units() {
  // Shared settings, version registry, hash tables.
  Global::entry();
  Hash::entry();
  // Values and the global environment.
  Valeur::entry();
  Environnement::entry();
  // Collection kinds.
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
  // Input/output descriptors.
  Input_output::entry();
  // Front end.
  Completion::entry();
  Ledit::entry();
}

void run() {
  initialise_units();
  Eval::entry();
  Global::exit_process(0);
}

}  // namespace zel::Startup
