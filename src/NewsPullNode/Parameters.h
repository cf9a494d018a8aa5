// PEMB::Parameters: what the web-feed node asks of one feed address beyond
// the address itself - the eight per-address texts (the reader's field
// mappings and the entry to start at), in the order the node's per-address
// lists and the request's channel containers take them.
//
// A value: made empty and filled member by member, copied into the node's
// address table, never assigned over.
//
// Ownership: owns its texts. Thread-safety: none; a value used by one thread.
// Errors: only std::bad_alloc.
#ifndef PEMB_SRC_NEWSPULLNODE_PARAMETERS_H_
#define PEMB_SRC_NEWSPULLNODE_PARAMETERS_H_

#include <array>
#include <string>

namespace PEMB {

class Parameters {
 public:
  enum { kTextCount = 8 };
  using Text = std::string Parameters::*;

  Parameters() = default;
  Parameters(const Parameters& other) = default;
  Parameters& operator=(const Parameters&) = delete;
  ~Parameters() = default;

  // The eight texts in their order: title, short description, description,
  // authors, contributors, published date, modified date, start record.
  static const std::array<Text, kTextCount>& Texts();

  std::string title;
  std::string shortDescription;
  std::string description;
  std::string authors;
  std::string contributors;
  std::string publishedDate;
  std::string modifiedDate;
  std::string startRecord;
};

}  // namespace PEMB

#endif  // PEMB_SRC_NEWSPULLNODE_PARAMETERS_H_
