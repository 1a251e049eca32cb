// The batch tools of the "Tools" panel.
#include "app/Unit1.h"

void TForm1::CheckBox2Click(QObject*) {
    // "All types" sets the four output types (to be filled in).
}

void TForm1::Button6Click(QObject*) {
    // "Convert whole image" and, with Button4 as sender, "save floattext" (to be filled in).
}

void TForm1::Button5Click(QObject*) {
    // "Convert all images" of the folder (to be filled in).
}
