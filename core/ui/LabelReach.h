#pragma once
// How far down a static text reaches on its window: the box of its template,
// cut short above the first later control below its first line that shows
// something. A text two lines high is made so for pages that leave the row
// below it free; where a page uses that row, the text is one line, and its box
// reaching into the row would make what lies there repaint with each of its
// changes, and the other way round (the first right-hand value of the label
// grid and the caption beneath it).

#include <cstddef>
#include <functional>
#include <span>

#include "ui/Dialog.h"

namespace pel {

// Dialog units of one line of a static text.
inline constexpr int kStaticLineHeight = 8;

bool IsStaticText(ControlKind kind);

// Whether two template boxes share any dialog unit.
bool Overlap(const ControlTemplate& a, const ControlTemplate& b);

// The height in dialog units of static text `index` of `controls`;
// `shows(j)` tells whether control j shows something now. Only a control that
// begins below the text's first line cuts it: one beside that line (a value
// spanning two columns has captions there on some pages) is left to the page
// to keep clear.
int LabelReach(std::span<const Control> controls, size_t index,
               const std::function<bool(size_t)>& shows);

// Dialog units between the end of a text and a control beside it, so that the
// two never read as one phrase.
inline constexpr int kStaticGap = 4;

// The width in dialog units of static text `index`: its box, cut short
// `kStaticGap` before the first later control that starts to its right beside
// its first line and shows something now. A value spanning two columns keeps
// its width only where the page leaves the caption of the second column empty.
int LabelSpan(std::span<const Control> controls, size_t index,
              const std::function<bool(size_t)>& shows);

}  // namespace pel
