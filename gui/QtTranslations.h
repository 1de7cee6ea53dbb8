#pragma once
// Qt's own texts (the buttons of a message box, the file and print dialogs)
// in the window's language, from the translations the system ships for Qt.

#include <QTranslator>
#include <cstdint>
#include <memory>

namespace pel {

class QtTranslations {
 public:
  // Installs Qt's translation for the language (0 English, 1 German, 2
  // Italian, 3 Simplified Chinese) in place of the one before. False when the
  // system has none for it (English needs none).
  bool Follow(uint8_t languageId);
  uint8_t Language() const { return language_; }

 private:
  std::unique_ptr<QTranslator> installed_;
  uint8_t language_ = 0;
};

}  // namespace pel
