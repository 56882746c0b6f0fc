// Kernel_achain: binds the user names of the abstract cell and chain builtins.
#include "AChain/kernel_achain.hpp"

#include "Common/global.hpp"
#include "Common/kernel_collection.hpp"
#include "Seq/core_seq.hpp"
#include "dispatch.hpp"

namespace zel::Kernel_achain {

namespace {
// 'new_vertex: ignores its argument; a new cell of dimension 0 without faces or cofaces.
zel_value new_vertex(const zel_value&) {
  // A single empty sequence serves as both the faces and the cofaces argument of the call below.
  zel_value none = Core_seq::make_seq({});
  // Goes through the same __newAcell that 'new_acell is bound to, so a vertex is built just as a
  // cell of dimension 0 with two empty sequences would be.
  return Dispatch::__newAcell(Valeur::v_zero, none, none);
}
}  // namespace

// Each binding pairs a quoted user name with a function value; a new one belongs after open_line
// and before close_line, which frame the group.
void entry() {
  using namespace Dispatch;
  using namespace Kernel_collection;
  Global::register_version("$RCSfile: kernel_achain.cpp,v $", "$Revision: 1.1 $",
                           "$Date: 2006-04-24 10:00:00 $");
  open_line("ACHAIN");
  impure("'new_acell", builtin_value(__newAcell));
  // new_vertex is a local function of one argument, not a Dispatch builtin, so it is wrapped with
  // fun_1 instead of builtin_value.
  impure("'new_vertex", Valeur::fun_1(new_vertex));
  impure("'new_edge", builtin_value(__newEdge));
  impure("'new_face", builtin_value(__newFace));
  impure("'dimension", builtin_value(__dim));
  impure("'faces", builtin_value(__faces));
  impure("'cofaces", builtin_value(__cofaces));
  impure("'icells", builtin_value(__icells));
  impure("'ccells", builtin_value(__ccells));
  impure("'transitive_faces", builtin_value(__transitivefaces));
  impure("'transitive_cofaces", builtin_value(__transitivecofaces));
  impure("'common_faces", builtin_value(__commonfaces));
  impure("'common_cofaces", builtin_value(__commoncofaces));
  impure("'common_icells", builtin_value(__commonicells));
  impure("'common_ccells", builtin_value(__commonccells));
  impure("'common_transitive_faces", builtin_value(__commontransitivefaces));
  impure("'common_transitive_cofaces", builtin_value(__commontransitivecofaces));
  // The pos names bind builtins of their own, not options of the queries above. Ten of those
  // twelve queries have such a form; 'common_icells and 'common_ccells do not.
  impure("'facespos", builtin_value(__facespos));
  impure("'cofacespos", builtin_value(__cofacespos));
  impure("'icellspos", builtin_value(__icellspos));
  impure("'ccellspos", builtin_value(__ccellspos));
  impure("'transitive_facespos", builtin_value(__transitivefacespos));
  impure("'transitive_cofacespos", builtin_value(__transitivecofacespos));
  impure("'common_facespos", builtin_value(__commonfacespos));
  impure("'common_cofacespos", builtin_value(__commoncofacespos));
  impure("'common_transitive_facespos", builtin_value(__commontransitivefacespos));
  impure("'common_transitive_cofacespos", builtin_value(__commontransitivecofacespos));
  impure("'achainify", builtin_value(__achainify));
  // Two spellings, 'acellof and 'acell_of, reach the same builtin, so the 43 names cover 42
  // distinct functions; a change to __acellof shows under both.
  impure("'acellof", builtin_value(__acellof));
  impure("'acell_of", builtin_value(__acellof));
  impure("'foldD", builtin_value(__foldD));
  impure("'iterD", builtin_value(__iterD));
  impure("'mapD", builtin_value(__mapD));
  // The quoted name and the C++ name may differ in underscores: 'mapD_indexed is bound to
  // __mapDindexed, so search for both when renaming.
  impure("'mapD_indexed", builtin_value(__mapDindexed));
  impure("'iterD_indexed", builtin_value(__iterDindexed));
  impure("'foldD_indexed", builtin_value(__foldDindexed));
  impure("'forallD", builtin_value(__forallD));
  impure("'existsD", builtin_value(__existsD));
  impure("'filtration", builtin_value(__filtration));
  impure("'purge", builtin_value(__purge));
  impure("'boundary", builtin_value(__boundary));
  impure("'coboundary", builtin_value(__coboundary));
  impure("'cartesian_prod", builtin_value(__cartesianProd));
  close_line();
}

}  // namespace zel::Kernel_achain
