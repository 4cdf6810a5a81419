// The yardsticks for the program's start-up, each reporting its first frame the same way the
// program does: an empty Qt window of the main window's size, and (with --form) a plain Qt form
// of about the contract window's boxes (6 groups, 40 captions, 36 line boxes, 16 buttons, all
// with text) and nothing behind them: no database, no translation, no rules.
#include "app/ExitWhenShown.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

void buildForm(QWidget& w)
{
    auto* columns = new QHBoxLayout(&w);
    QVBoxLayout* column = nullptr;
    for (int g = 0; g < 6; ++g) {
        if (g % 2 == 0) {
            column = new QVBoxLayout;
            columns->addLayout(column);
        }
        auto* group = new QGroupBox(QStringLiteral("Kiralama Bilgileri %1").arg(g + 1));
        auto* grid = new QGridLayout(group);
        for (int r = 0; r < 6; ++r) {
            grid->addWidget(new QLabel(QStringLiteral("Çıkış Yeri / Dönüş %1").arg(r + 1)), r, 0);
            grid->addWidget(new QLineEdit(r % 2 ? QStringLiteral("Işıkoğlu Şükrü") : QString()), r, 1);
        }
        column->addWidget(group);
    }
    auto* commands = new QVBoxLayout;
    for (const char* caption : {"İşlemler", "Sözleşme gösterilmiyor", "Ara Toplam", "Genel Toplam"})
        commands->addWidget(new QLabel(QString::fromUtf8(caption)));
    for (int b = 0; b < 16; ++b)
        commands->addWidget(new QPushButton(QStringLiteral("Sözleşme Yazdır %1").arg(b + 1)));
    columns->addLayout(commands);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("MOTAVEK"));
    if (QApplication::arguments().contains(QStringLiteral("--form")))
        buildForm(w);
    w.setFixedSize(1002, 670);
    w.show();
    app::exitWhenShownIfAsked(w);
    return QApplication::exec();
}
