// wp1rescue: the window. Optional argument: a folder to browse or a file to
// open (an image or a document). Hidden options serve the screenshot script
// and the tests.
#include <QApplication>
#include <QCommandLineParser>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

#include "app/EndSignals.h"
#include "app/Unit1.h"

namespace {

// The page a --page value names: capture, convert, setup, help, or its
// number 0 to 3; -1 for anything else.
int PageIndex(const QString& value) {
    const QStringList names{QStringLiteral("capture"), QStringLiteral("convert"), QStringLiteral("setup"),
                            QStringLiteral("help")};
    const int named = static_cast<int>(names.indexOf(value.toLower()));
    if (named >= 0) return named;
    bool number = false;
    const int index = value.toInt(&number);
    return number && index >= 0 && index < names.size() ? index : -1;
}

// Stops with the message on the error output (no window is shown yet).
int Refuse(const QString& message) {
    std::fprintf(stderr, "wp1rescue: %s\n", qPrintable(message));
    return 2;
}

}  // namespace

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
    QCommandLineOption page(QStringLiteral("page"),
                            QStringLiteral("Page to show: capture, convert, setup or help (or 0 to 3)."),
                            QStringLiteral("NAME"));
    QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Window size for the picture."),
                            QStringLiteral("WxH"));
    QCommandLineOption part(QStringLiteral("part"),
                            QStringLiteral("Picture of a part of the window only: screen (the WP-1 screen)."),
                            QStringLiteral("NAME"));
    QCommandLineOption tools(QStringLiteral("tools"), QStringLiteral("Open the Tools panel for the picture."));
    for (QCommandLineOption* o : {&screenshot, &row, &page, &size, &part, &tools})
        o->setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({configDir, screenshot, row, page, size, part, tools});
    parser.process(app);

    int pageIndex = -1;
    if (parser.isSet(page) && (pageIndex = PageIndex(parser.value(page))) < 0)
        return Refuse(QStringLiteral("--page: no page \"%1\" (capture, convert, setup or help)").arg(parser.value(page)));
    QSize windowSize;
    if (parser.isSet(size)) {
        const QStringList wh = parser.value(size).split(QLatin1Char('x'));
        if (wh.size() == 2) windowSize = QSize(wh[0].toInt(), wh[1].toInt());
        if (windowSize.width() < 200 || windowSize.height() < 200)
            return Refuse(QStringLiteral("--size: \"%1\" is not a size like 1024x700").arg(parser.value(size)));
    }
    if (parser.isSet(part) && parser.value(part) != QStringLiteral("screen"))
        return Refuse(QStringLiteral("--part: no part \"%1\" (screen)").arg(parser.value(part)));

    TForm1 form(parser.value(configDir));
    // A closed terminal, Ctrl-C or termination close the window as its close
    // button does, so a running flux reader ends with it.
    wp1::gui::EndSignals endSignals([&form] {
        form.EndFromOutside();
        QApplication::quit();
    });
    const QStringList args = parser.positionalArguments();
    if (!args.isEmpty()) form.OpenPath(QDir::current().absoluteFilePath(args.front()));
    if (windowSize.isValid()) form.resize(windowSize);
    form.show();
    if (pageIndex >= 0) form.PageControl1->setCurrentIndex(pageIndex);
    if (parser.isSet(tools)) {
        form.CheckBox1->setChecked(true);
        form.CheckBox1Click(form.CheckBox1);
    }
    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        const bool saved = windowSize.isValid() ? form.SaveScreenshot(file, parser.value(row).toInt(), windowSize)
                                                : form.SaveScreenshot(file, parser.value(row).toInt());
        if (!saved) return 1;
        // The whole window was saved with the row shown; a part replaces it.
        if (parser.isSet(part)) return form.pn_Screen->grab().save(file) ? 0 : 1;
        return 0;
    }
    return QApplication::exec();
}
