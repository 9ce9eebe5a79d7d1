// The message that tells the user something could not be done, and why.
#pragma once

#include <QString>

class QWidget;

namespace window {

// Shows a critical message box over parent: what could not be done, then why.
void ShowFailure(QWidget* parent, const QString& what, const QString& reason);

}  // namespace window
