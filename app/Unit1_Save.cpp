// Saving the shown document: "save text" and the batch's calls without sender.
#include "app/Unit1.h"

void TForm1::Button1Click(QObject*) {
    // Saves the shown document as RTF, text or float text (to be filled in).
}
