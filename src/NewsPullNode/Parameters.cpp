/*
 * Builds, once, a table of member pointers that lets callers walk the eight texts by index.
 */
#include "src/NewsPullNode/Parameters.h"

namespace PEMB {

const std::array<Parameters::Text, Parameters::kTextCount>& Parameters::Texts() {
  // Initialised on the first call only.
  static const std::array<Text, kTextCount> texts = {
      &Parameters::title,        &Parameters::shortDescription, &Parameters::description,
      &Parameters::authors,      &Parameters::contributors,     &Parameters::publishedDate,
      &Parameters::modifiedDate, &Parameters::startRecord,
  };
  return texts;
}

}  // namespace PEMB
