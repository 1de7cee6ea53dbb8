#include "shell/PageHandler.h"

#include "ui/MainWindowTemplate.h"

namespace pel {

std::vector<PageValue> PageHandler::Values(const PageContext& ctx) const {
  // The page's label grid: each caption (even entries) over the value beside it.
  std::vector<PageValue> values;
  const auto& captions = ctx.texts.sTextV[ctx.run.CurrentPage];
  for (int entry = 0; entry + 1 < static_cast<int>(captions.size()); entry += 2) {
    const std::string& caption = captions[static_cast<size_t>(entry)];
    if (caption.empty()) continue;
    const int id = LabelControl(entry + 1);
    values.push_back({id, caption, ctx.Text(id)});
  }
  return values;
}

}  // namespace pel
