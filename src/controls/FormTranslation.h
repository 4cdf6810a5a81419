#pragma once

class QWidget;

namespace i18n {
class Translator;
}

namespace ui {

// Refreshes the message texts, then translates the window's caption and the captions of its
// labels, buttons, check boxes, tab pages, actions and grids (i18n::Translatable). Throws
// db::DbError at the first failing lookup; what was translated before stays translated.
void Form_Cevir(i18n::Translator& translator, QWidget* window);

} // namespace ui
