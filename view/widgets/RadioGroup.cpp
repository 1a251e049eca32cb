/*
 * Builds a framed radio group where each item becomes a button whose id in the shared QButtonGroup
 * is its index, so ItemIndex and SetItemIndex work in indices.
 */
#include "view/widgets/RadioGroup.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace wp1::gui {

RadioGroup::RadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent) {
    auto* box = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        group_.addButton(b, i);
        box->addWidget(b);
    }
    // Checking from code emits no idClicked, so the first item starts chosen without a clicked
    // signal.
    if (!items.isEmpty()) group_.button(0)->setChecked(true);
    connect(&group_, &QButtonGroup::idClicked, this, [this](int) { emit clicked(); });
}

void RadioGroup::SetItemIndex(int index) {
    // An index with no button is ignored, and the choice stays as it was.
    if (QAbstractButton* b = group_.button(index)) b->setChecked(true);
}

}  // namespace wp1::gui
