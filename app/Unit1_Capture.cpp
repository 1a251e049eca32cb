// The capture page "Read new WP-Floppy": runs of the flux reader, disk naming,
// the documentation button and the result browser's start-up.
#include "app/Unit1.h"

#include <QPushButton>

#include "view/widgets/ActivityIndicator.h"

void TForm1::btn_StartFluxClick(QObject*) {
    // Runs the flux reader for one floppy (to be filled in).
}

void TForm1::btn_fluxCancelClick(QObject*) {
    // Sets the cancel flag of a waiting capture run (to be filled in).
}

void TForm1::chk_fluxCountClick(QObject*) {
    // Counting on disables the disk-name field (to be filled in).
}

void TForm1::se_FluxCountChange(QObject*) {
    // Writes the padded number into the disk-name field (to be filled in).
}

void TForm1::Button8Click(QObject*) {
    // Opens the documentation page in the browser (to be filled in).
}

void TForm1::BrowserInitializationError(QObject*, const QString&) {
    // Reports a browser that could not start (to be filled in).
}

void TForm1::BrowserAfterCreated(QObject*) {
    // Fits the browser to BrowserView (to be filled in).
}

void TForm1::Timer1Timer(QObject*) {
    // Retries creating the browser (to be filled in).
}

bool TForm1::CaptureRunning() const {
    return ai->Animate();
}

void TForm1::CancelCapture() {
    SetTag(btn_fluxCancel, 1);
}

void TForm1::RequestBrowser() {
    // Creates the result browser in BrowserView or arms Timer1 (to be filled in).
}
