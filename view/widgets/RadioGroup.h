// A framed group of radio buttons with one chosen item, told by its index.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

namespace wp1::gui {

class RadioGroup : public QGroupBox {
    Q_OBJECT

public:
    RadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr);

    int ItemIndex() const { return group_.checkedId(); }
    void SetItemIndex(int index);
    QAbstractButton* Item(int index) const { return group_.button(index); }
    int Count() const { return static_cast<int>(group_.buttons().size()); }

signals:
    void clicked();  // the user chose an item

private:
    QButtonGroup group_;
};

}  // namespace wp1::gui
