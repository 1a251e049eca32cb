// One choice of the window that is kept across a restart: its key in the
// settings and the control that shows it.
#pragma once

#include <string>

class QWidget;

struct PersistedChoice {
    std::string key;
    QWidget* widget = nullptr;
};
