// Kernel_qmf: binds the user names of the generalized-map and quasi-manifold builtins.
#include "Qmf/kernel_qmf.hpp"

#include "Common/global.hpp"
#include "Common/kernel_collection.hpp"
#include "dispatch.hpp"

namespace zel {

// The binding layer's new-map primitive: a handle on a new, empty, unfrozen generalized map.
// The weak definition stands in until the binding layer defines it.
Ref<Payload> ml_create_gmap();
__attribute__((weak)) Ref<Payload> ml_create_gmap() {
  throw Global::Erreur("Error: 'new_gmap is not available yet");
}

namespace Kernel_qmf {

namespace {
// 'new_gmap: ignores its argument.
zel_value new_gmap(const zel_value&) { return Valeur::mk_opaque(Kind::Gmap, ml_create_gmap()); }
}  // namespace

void entry() {
  using namespace Dispatch;
  using namespace Kernel_collection;
  Global::register_version("$RCSfile: kernel_qmf.cpp,v $", "$Revision: 1.1 $",
                           "$Date: 2006-04-24 10:00:00 $");
  open_line("QMF");
  impure("'new_gmap", Valeur::fun_1(new_gmap));
  impure("'copy_gmap", builtin_value(__copyGmap));
  impure("'get_gmap_from", builtin_value(__getGmapFrom));
  impure("'get_coord_from_vertex", builtin_value(__getCoordFromVertex));
  impure("'set_coord_of_vertex", builtin_value(__setCoordOfVertex));
  impure("'load_moka", builtin_value(__loadMoka));
  impure("'save_moka", builtin_value(__saveMoka));
  impure("'normal_form", builtin_value(__normalForm));
  impure("'norm", builtin_value(__norm));
  impure("'add_ncell", builtin_value(__addNcell));
  impure("'add_vertex", builtin_value(__addVertex));
  impure("'add_edge", builtin_value(__addEdge));
  impure("'add_face", builtin_value(__addFace));
  impure("'add_volume", builtin_value(__addVolume));
  impure("'add_polygon", builtin_value(__addPolygon));
  impure("'add_sphere", builtin_value(__addSphere));
  impure("'add_square", builtin_value(__addSquare));
  impure("'add_polyline", builtin_value(__addPolyline));
  impure("'insert_vertex", builtin_value(__insertVertex));
  impure("'insert_edge", builtin_value(__insertEdge));
  impure("'insert_face", builtin_value(__insertFace));
  impure("'create_edge", builtin_value(__createEdge));
  impure("'create_face", builtin_value(__createFace));
  impure("'create_volume", builtin_value(__createVolume));
  impure("'remove_ncell", builtin_value(__removeNcell));
  impure("'delete_ncell", builtin_value(__deleteNcell));
  impure("'glue2FacesBy4Verteces", builtin_value(__glue2FacesBy4Verteces));
  close_line();
}

}  // namespace Kernel_qmf
}  // namespace zel
