#pragma once
// Pixels of a dialog template measured in dialog units (a quarter of the dialog font's average
// character width, an eighth of its height), for the initial sizes of the dialogs.

#include <QSize>

namespace ksw {

inline QSize dialogUnits(int width, int height) { return {width * 3 / 2, height * 13 / 8}; }

}  // namespace ksw
