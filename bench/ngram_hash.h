// The benchmarks' baseline for longest-match term lookup: a hash of word
// n-grams, as an engineer would write it in an afternoon. The text is cut
// into words (runs of word bytes); at each word, runs of one, two, ... words
// (taken with the text between them and lower-cased in ASCII) are looked up
// in a std::unordered_map<std::string_view, flags> of the forms and of their
// leading word runs, until a run starts no form; the longest run that is a
// form is skipped whole, else the walk moves on by one word.
//
// Forms are lower-case and their words are separated by one blank, so a run
// whose words are parted by anything else matches no form.
//
// Ownership: the object keeps views of the forms, which must outlive it, and
// its own scratch buffers. Thread-safety: one thread at a time per object.
#ifndef PEMB_BENCH_NGRAM_HASH_H_
#define PEMB_BENCH_NGRAM_HASH_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pemb_bench {

class NgramHash {
 public:
  // `isWordByte` decides which bytes make words.
  template <typename Forms, typename IsWordByte>
  NgramHash(const Forms& forms, IsWordByte isWordByte) {
    for (const std::string& form : forms) {
      const std::string_view view(form);
      keys_[view] |= kForm;
      for (size_t blank = view.find(' '); blank != std::string_view::npos;
           blank = view.find(' ', blank + 1)) {
        keys_[view.substr(0, blank)] |= kLonger;
      }
    }
    for (int c = 0; c < 256; ++c) wordByte_[static_cast<size_t>(c)] = isWordByte(c);
  }

  // Calls found(begin, end, form) for each form found, in text order, with
  // the text's offsets and the form as given; the count.
  template <typename Found>
  size_t scan(std::string_view text, Found found) {
    const size_t words = cut(text);
    size_t count = 0;
    for (size_t w = 0; w < words;) {
      std::string_view form;
      const size_t n = longestAt(text, w, form);
      if (n == 0) {
        ++w;
        continue;
      }
      found(start(w), end(w + n - 1), form);
      ++count;
      w += n;
    }
    return count;
  }

  // Cuts `text` into words for longestAt, start and end; the word count.
  size_t cut(std::string_view text) {
    starts_.clear();
    ends_.clear();
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
      while (i < size && !isWordByte(text[i])) ++i;
      if (i == size) break;
      starts_.push_back(i);
      while (i < size && isWordByte(text[i])) ++i;
      ends_.push_back(i);
    }
    return starts_.size();
  }

  // The number of words of the longest form at word `w` of the text last
  // cut, 0 for none; `form` is set to the form found.
  size_t longestAt(std::string_view text, size_t w, std::string_view& form) {
    const size_t words = starts_.size();
    size_t longest = 0;
    key_.clear();
    for (size_t n = 1; w + n <= words; ++n) {
      // Only the new word and the text before it are lowered.
      const size_t from = n == 1 ? starts_[w] : ends_[w + n - 2];
      for (size_t i = from; i < ends_[w + n - 1]; ++i) {
        const char c = text[i];
        key_.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
      }
      const auto entry = keys_.find(key_);
      if (entry == keys_.end()) break;
      if ((entry->second & kForm) != 0) {
        longest = n;
        form = entry->first;
      }
      if ((entry->second & kLonger) == 0) break;
    }
    return longest;
  }

  // Offsets of word `w` of the text last cut.
  size_t start(size_t w) const { return starts_[w]; }
  size_t end(size_t w) const { return ends_[w]; }

  size_t count(std::string_view text) {
    return scan(text, [](size_t, size_t, std::string_view) {});
  }

 private:
  bool isWordByte(char c) const { return wordByte_[static_cast<unsigned char>(c)]; }

  static constexpr unsigned char kForm = 1;    // a form itself
  static constexpr unsigned char kLonger = 2;  // the leading words of a longer form

  std::unordered_map<std::string_view, unsigned char> keys_;
  std::array<bool, 256> wordByte_{};
  std::vector<size_t> starts_;
  std::vector<size_t> ends_;
  std::string key_;
};

}  // namespace pemb_bench

#endif  // PEMB_BENCH_NGRAM_HASH_H_
