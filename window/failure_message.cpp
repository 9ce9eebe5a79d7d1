#include "window/failure_message.h"

#include <QMessageBox>

namespace window {

void ShowFailure(QWidget* parent, const QString& what, const QString& reason) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("BMS Folder Renamer"),
                    what + QStringLiteral("\n\n") + reason, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("failureMessage"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace window
