// wp1rescue: the window. Optional argument: a folder to browse or a file to
// open (an image or a document). Hidden options serve the screenshot script
// and the tests.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTabWidget>
#include <QTimer>

#include "app/EndSignals.h"
#include "app/Unit1.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("wp1rescue"));
    QApplication::setApplicationVersion(QStringLiteral(WP1_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Rescues WP-1 documents from floppy disk images."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("path"), QStringLiteral("Folder to browse, or image or document to open."),
                                 QStringLiteral("[path]"));
    QCommandLineOption configDir(QStringLiteral("config-dir"), QStringLiteral("Folder of typcon.ini."),
                                 QStringLiteral("DIR"));
    QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("Save a picture of the window and quit."),
                                  QStringLiteral("FILE"));
    QCommandLineOption row(QStringLiteral("row"), QStringLiteral("Document row to show."), QStringLiteral("N"));
    QCommandLineOption page(QStringLiteral("page"), QStringLiteral("Page to show (0 to 3)."), QStringLiteral("N"));
    for (QCommandLineOption* o : {&screenshot, &row, &page}) o->setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({configDir, screenshot, row, page});
    parser.process(app);

    TForm1 form(parser.value(configDir));
    // A closed terminal, Ctrl-C or termination close the window as its close
    // button does, so a running flux reader ends with it.
    wp1::gui::EndSignals endSignals([&form] {
        form.close();
        QApplication::quit();
    });
    const QStringList args = parser.positionalArguments();
    if (!args.isEmpty()) form.OpenPath(QDir::current().absoluteFilePath(args.front()));
    form.show();
    if (parser.isSet(page)) form.PageControl1->setCurrentIndex(parser.value(page).toInt());
    if (parser.isSet(screenshot)) return form.SaveScreenshot(parser.value(screenshot), parser.value(row).toInt()) ? 0 : 1;
    return QApplication::exec();
}
