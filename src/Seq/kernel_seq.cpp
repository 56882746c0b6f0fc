// Kernel_seq: binds the user names of the sequence builtins.
#include "Seq/kernel_seq.hpp"

#include "Common/global.hpp"
#include "Common/kernel_collection.hpp"
#include "dispatch.hpp"
#include "dispatch_sig.hpp"

namespace zel {

// Services of the sequence unit that are not builtins; the weak definitions stand in until the
// unit defines them.
namespace Seq {
zel_value matrixify(const zel_value& v);
zel_value prodMatrixVector(const zel_value& m, const zel_value& v);
zel_value prodMatrixMatrix(const zel_value& m1, const zel_value& m2);
}  // namespace Seq
__attribute__((weak)) zel_value Seq::matrixify(const zel_value&) {
  throw Global::Erreur("Error: 'matrixify is not available yet");
}
__attribute__((weak)) zel_value Seq::prodMatrixVector(const zel_value&, const zel_value&) {
  throw Global::Erreur("Error: 'matrix_vector_product is not available yet");
}
__attribute__((weak)) zel_value Seq::prodMatrixMatrix(const zel_value&, const zel_value&) {
  throw Global::Erreur("Error: 'matrix_matrix_product is not available yet");
}

namespace Kernel_seq {

void entry() {
  using namespace Dispatch;
  using namespace Kernel_collection;
  Global::register_version("$RCSfile: kernel_seq.cpp,v $", "$Revision: 1.1 $",
                           "$Date: 2006-04-24 10:00:00 $");
  open_line("SEQ");
  impure("'left", builtin_value(__left));
  impure("'right", builtin_value(__right));
  impure("'sequify", builtin_value(__sequify));
  impure("'reverse", builtin_value(__reverseseq));
  impure("'rotate_left", builtin_value(__rotateleft));
  impure("'rotate_right", builtin_value(__rotateright));
  impure("'pad_right", builtin_value(__padRight));
  impure("'pad_left", builtin_value(__padLeft));
  impure("'matrix_dim", builtin_value(__matrixDim));
  impure("'rank", builtin_value(__rank));
  impure("'matrixify", Valeur::fun_1(Seq::matrixify));
  // The matrix names below go through the forward functions.
  impure("'matrix_check", Dispatch_sig::fun_matrixCheck());
  impure("'transpose", Dispatch_sig::fun_transpose());
  impure("'outerproduct", Dispatch_sig::fun_outerproduct());
  impure("'scalarproduct", Dispatch_sig::fun_scalarproduct());
  impure("'matrix_vector_product", Valeur::fun_2(Seq::prodMatrixVector));
  impure("'matrix_matrix_product", Valeur::fun_2(Seq::prodMatrixMatrix));
  close_line();
}

}  // namespace Kernel_seq
}  // namespace zel
