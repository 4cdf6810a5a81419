#pragma once

#include <QDialog>

class QFormLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TFormSozlesme;

// Escape in a side window closes it and keeps what was typed, as its close button does: the
// boxes of `window` leave Escape to the window instead of restoring their last value.
void keepTypingOnEscape(QWidget* window);

// Common frame of the contract's side windows: a bold title, rows of labelled controls bound to
// the current contract, and a close button across the bottom. Escape closes it, as the close
// button does.
class SideForm : public QDialog {
    Q_OBJECT
public:
    QPushButton* BitBtn1 = nullptr;

    // Closing by any way writes what the box being typed in holds; a refused text keeps the
    // window open.
    void done(int result) override;

protected:
    SideForm(TFormSozlesme& contractWindow, const char* objectName, const char* captionKey, const char* titleKey);

    // A row: the label (a language key) and its controls, left to right.
    void addRow(const char* labelKey, std::initializer_list<QWidget*> controls);
    void addWide(QWidget* widget, int stretch = 0);
    // Lays out the close button, sizes the window and translates it; the chain starts at the
    // close button.
    void finish(const QList<QWidget*>& tabChain, int width);

    TFormSozlesme& m_contract;

private:
    QVBoxLayout* m_box;
    QFormLayout* m_form;
};
