// Shared pieces of the window's saving and batch tests: small disk images
// made by the builders, a window that answers its boxes without modal
// dialogs, and file trees compared byte for byte.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QListWidget>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "support/DocumentBuilder.h"
#include "support/ImageBuilder.h"
#include "support/StreamBuilder.h"
#include "view/widgets/FileBrowser.h"

namespace wp1::guitest {

using Bytes = std::vector<std::uint8_t>;

// A document with a header line "Seite %1 ", two lines of running text (the
// first ending in a hyphen at a soft line break) and a second paragraph.
// keyboard 3 switches to the Greek table first.
inline Bytes Document(std::u16string_view text, int keyboard = 0) {
    test::StreamBuilder s;
    s.LineStart();
    if (keyboard) s.Keyboard(keyboard).Byte(0x83).Keyboard(1);
    s.Text(text).Text(u" Silben-").SoftBreak().Text(u"trennung ist fertig.").ParagraphEnd();
    s.LineStart().Text(u"Zweiter Absatz.").ParagraphEnd().End();
    return test::DocumentBuilder()
        .Page(3, 3, 2, 2, 50)
        .HeaderLine(test::StreamBuilder().Data(), test::StreamBuilder().Text(u"Seite %1 ").Data())
        .Columns(10, 70, 24)
        .Stream(s.Data())
        .PadTo(256)
        .Build();
}

// An image whose directory lists the names in order; a name starting with
// "*" is a deleted entry.
inline QString MakeImage(const QString& folder, const QString& name, const std::vector<std::u16string>& docs,
                         int keyboard = 0) {
    test::ImageBuilder img;
    for (const auto& d : docs) {
        if (!d.empty() && d.front() == u'*')
            img.AddDeleted(std::u16string_view(d).substr(1));
        else
            img.AddDocument(d, Document(u"Text von " + d, keyboard));
    }
    img.EndDirectory();
    const QString file = QDir(folder).filePath(name);
    test::WriteFile(std::filesystem::path(file.toStdU16String()), img.Build());
    return file;
}

// Every file below the folder, by its path relative to it, with its bytes.
inline std::map<QString, QByteArray> Tree(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) files[root.relativeFilePath(path)] = f.readAll();
    }
    return files;
}

inline QByteArray ReadAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The window with its boxes answered: messages are recorded, questions get
// the answer set in `yes`, the save dialog is answered by `dialog`.
struct Window {
    explicit Window(const QString& configDir) : form(std::make_unique<TForm1>(configDir)) {
        form->messageHook = [this](const QString& text) { messages.append(text); };
        form->askYesNoHook = [this](const QString& text) {
            questions.append(text);
            return yes;
        };
        form->openUrlHook = [this](const QUrl& url) { opened.append(url); };
        form->saveDialogHook = [this](const QString& proposed, int filter) -> std::optional<TForm1::SaveChoice> {
            proposedNames.append(proposed);
            filters.append(filter);
            dialogAfterMessages.append(static_cast<int>(messages.size()));
            return dialog;
        };
    }

    // Opens the image in the file browser and shows its document row.
    void Show(const QString& image, int row) {
        form->OpenPath(image);
        form->lb_image->setCurrentRow(row);
        form->lb_imageClick(nullptr);
    }

    std::unique_ptr<TForm1> form;
    QStringList messages;
    QStringList questions;
    QList<QUrl> opened;
    QStringList proposedNames;
    QList<int> filters;
    QList<int> dialogAfterMessages;  // messages shown before each dialog
    bool yes = false;
    std::optional<TForm1::SaveChoice> dialog;
};

}  // namespace wp1::guitest
