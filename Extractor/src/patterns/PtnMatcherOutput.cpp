/*
 * Renders the hits of the text-link pattern matcher as text, a trace, XML, a numbered base form
 * with a legend, or pairs of renderings, and converts 8-bit input to UTF-8 on the way.
 * PtnMatcherOutputEnv owns the mode bits and the stream, which is either standard output or one
 * file. Each PtnMatcherOutput gathers the rendered text of one document under sentence ids until
 * flushOutput writes it. PtnMatcherOutputDocsManager gives each started document a rank and, as
 * documents end, writes them from the front of its rank table. A document is therefore written
 * only after every document started before it has ended.
 */
#include "Extractor/src/patterns/PtnMatcherOutput.h"

#include <cctype>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "Extractor/src/patterns/PtnMatch.h"
#include "Extractor/src/patterns/PtnMatcher.h"
#include "Extractor/src/patterns/PtnSet.h"
#include "Extractor/src/patterns/Sentence.h"
#include "Extractor/src/patterns/Variable.h"
#include "common/CException.h"
#include "common/FileUtil.h"
#include "common/ICUEncodingConv.h"
#include "common/StringUtil.h"
#include "common/XMLCharData.h"

namespace PEMB {

namespace {

const char kStdout[] = "stdout";
const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?><ptnmatcher>";
const char kXmlTail[] = "</ptnmatcher>\n";

// Bits of each mode letter.
unsigned long ModeBits(char letter) {
  // Only the letter's case is ignored, so 'f' and 'F' both give 0x78; any other letter falls back
  // to 0x02.
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'B':
      return 0x04;
    case 'C':
      return 0x01;
    case 'D':
      return 0x82;
    case 'F':
      return 0x78;
    case 'M':
      return 0x28;
    case 'P':
      return 0x08;
    case 'R':
      return 0x38;
    default:
      return 0x02;
  }
}

bool IsValidFormat(const PtnOutputFmt& format) {
  // A format whose text is empty or the word "Null" is skipped by every mode that filters formats.
  return !format.getOutputFmt().empty() && format.getOutputFmt() != "Null";
}

// Appends 8-bit pieces as UTF-8, with one converter for the sentence.
class Utf8Writer {
 public:
  Utf8Writer(std::string& out, const char* encoding) : out_(out), encoding_(encoding) {}

  Utf8Writer& operator<<(const std::string& piece) { return append(piece.data(), piece.size()); }
  Utf8Writer& operator<<(const char* piece) {
    return piece == nullptr ? *this : append(piece, std::char_traits<char>::length(piece));
  }
  Utf8Writer& operator<<(char c) { return append(&c, 1); }
  Utf8Writer& operator<<(int number) { return *this << std::to_string(number); }
  // The piece as XML character data.
  Utf8Writer& escaped(const std::string& piece) {
    std::string data;
    DV::XML::toCharData(data, piece.c_str(), 0);
    return *this << data;
  }

 private:
  Utf8Writer& append(const char* text, size_t length) {
    bool ascii = true;
    // Pure ASCII needs no conversion and is appended as it is, without creating a converter.
    for (size_t i = 0; i < length && ascii; ++i) ascii = static_cast<unsigned char>(text[i]) < 0x80;
    if (ascii) {
      out_.append(text, length);
      return *this;
    }
    // The converter is created at most once per writer, on the first non-ASCII piece, and then
    // reused for the rest of the sentence.
    if (!converter_) converter_.reset(new ICUEncodingConv());
    std::unique_ptr<char[]> utf8(
        converter_->convertToUTF8(encoding_, text, static_cast<int>(length), 4));
    // The converted buffer is appended up to its first NUL.
    out_ += utf8.get();
    return *this;
  }

  std::string& out_;
  const char* encoding_;
  std::unique_ptr<ICUEncodingConv> converter_;
};

// The format numbers of the base form: the pattern id alone for fewer than
// two formats, else the id, "0" and k.
std::string FormatNumber(Pattern& pattern, int k) {
  std::string number = std::to_string(pattern.getId());
  // The test counts all output formats, invalid ones included. For example, id 12 with three
  // formats and k = 2 gives "1202", while id 12 with one format gives "12".
  if (pattern.getOutputFmts(E_OUTPUTFMT_OUTPUT).size() >= 2) {
    number += "0" + std::to_string(k);
  }
  return number;
}

void WriteLegend(PtnMatcher& matcher, Utf8Writer& out) {
  // Only the patterns of the first entry of the set table are listed. Their formats are numbered
  // from 1, counting only valid ones, so that base-form lines refer to them with the same numbers.
  if (!matcher.getSets().empty()) {
    std::unique_ptr<IPatternIterator> patterns(matcher.getSets().begin()->second->getPatterns());
    while (patterns->hasMore()) {
      Pattern* pattern = patterns->next();
      int k = 0;
      for (PtnOutputFmt& format : pattern->getOutputFmts(E_OUTPUTFMT_OUTPUT)) {
        if (!IsValidFormat(format)) continue;
        out << FormatNumber(*pattern, ++k) << '\t' << pattern->getName() << '\t'
            << format.getOutputFmt() << '\n';
      }
    }
  }
  // Each of the three legend sections (formats, variable tag types, variable words) ends with a
  // blank line.
  out << '\n';
  std::unique_ptr<IVariableIterator> variables(matcher.getVariables());
  while (variables->hasMore()) {
    Variable* variable = variables->next();
    if (variable->hasTagType())
      out << variable->getName() << '\t' << variable->getTagType() << '\n';
  }
  out << '\n';
  // A fresh iterator is needed, because the first one was used up by the tag-type section.
  variables.reset(matcher.getVariables());
  while (variables->hasMore()) {
    Variable* variable = variables->next();
    std::unique_ptr<TermIteratorImp> words(variable->getTerms());
    // Variables with no words get no line.
    if (!words->hasMore()) continue;
    out << variable->getName();
    while (words->hasMore()) out << '\t' << words->next();
    out << '\n';
  }
  out << '\n';
}

std::vector<Token*> Tokens(const Sentence& sentence) {
  std::vector<Token*> tokens;
  // Collects tokens of every type, in the sentence's own order, so that hits can be matched
  // against token ranks.
  const unsigned count = sentence.getNbToken(kAnyTokenType);
  for (unsigned n = 0; n < count; ++n) tokens.push_back(sentence.getNthToken(n, kAnyTokenType));
  return tokens;
}

bool InRange(const Token& token, const PtnMatch& hit) {
  const int rank = static_cast<int>(token.getRank());
  // Both ends of the range are inclusive.
  return rank >= hit.firstRank() && rank <= hit.lastRank();
}

void WriteXml(SentenceForPtnmatching& sentence, std::list<PtnMatch>& hits, const char* docId,
              bool detailed, Utf8Writer& out) {
  out << "<sentence formatching=\"";
  out.escaped(sentence.getTextForPtnmatching(false)) << "\">";
  // Hits are walked in list order alongside the tokens. A hit opens at the token whose rank equals
  // its first rank and closes at the token equal to its last rank.
  auto hit = hits.begin();
  bool plainRunOpen = false;
  bool hitOpen = false;
  std::string rendering;
  // In plain mode, consecutive tokens share one open <tk> element. That element must be closed
  // before a <hit> opens or closes, so the elements stay nested.
  const auto closeRun = [&] {
    if (plainRunOpen) out << "</tk>";
    plainRunOpen = false;
  };
  for (Token* token : Tokens(sentence)) {
    const int rank = static_cast<int>(token->getRank());
    if (hit != hits.end() && rank == hit->firstRank()) {
      closeRun();
      Pattern& pattern = *hit->getPattern();
      out << "<hit><set>";
      out.escaped(pattern.getSetName()) << "</set><pattern>";
      out.escaped(pattern.getName()) << "</pattern>";
      for (PtnOutputFmt& format : pattern.getOutputFmts(E_OUTPUTFMT_OUTPUT)) {
        hit->getOutput(format, rendering, PTNMATCH_FMT_LEADTERM, true);
        out << "<output>" << docId << '\t';
        out.escaped(rendering) << "</output>";
      }
      hitOpen = true;
    }
    if (detailed) {
      out << "<tk type=\"" << token->typeToStr() << '"';
      if (!token->getVarName().empty()) {
        out << " name=\"";
        out.escaped(token->getVarName()) << '"';
      }
      if (!token->getLeadterm().empty()) {
        out << " leadterm=\"";
        out.escaped(token->getLeadterm()) << '"';
      }
      out << '>';
      out.escaped(token->getValue()) << "</tk>";
    } else {
      // Plain mode merges the values of consecutive tokens into a single text run instead of
      // writing one element per token.
      if (!plainRunOpen) out << "<tk type=\"token\">";
      plainRunOpen = true;
      out.escaped(token->getValue());
    }
    if (hit != hits.end() && rank == hit->lastRank()) {
      closeRun();
      if (hitOpen) out << "</hit>";
      hitOpen = false;
      ++hit;
    }
  }
  closeRun();
  out << "</sentence>";
}

}  // namespace

std::string MatchOutputPath(const std::string& directory, const std::string& name) {
  // The name "stdout" passes unchanged, and env init later maps it to standard output.
  if (name == kStdout) return name;
  // Refusing separators and ".." keeps the result a direct child of the directory. For example,
  // "hits.txt" is joined to the directory, while "a/b" or "..x" throws error 1003.
  if (name.empty() || name.find_first_of("/\\") != std::string::npos ||
      name.find("..") != std::string::npos) {
    throw CException(1003,
                     messageText(1003) + ": text-link output file name \"" + name +
                         "\" refused: it must name a file inside the output directory",
                     __FILE__, __LINE__);
  }
  return buildCompletePath(directory, name);
}

// ------------------------------------------------------------ environment

PtnMatcherOutputEnv::~PtnMatcherOutputEnv() {
  try {
    // The XML tail is written only while a stream is still held; after closeOutput out_ is null.
    if (out_ != nullptr) outputEnd(*out_);
    closeOutput();
  } catch (...) {
    // A destructor never throws; the file is closed by its own destructor.
  }
}

int PtnMatcherOutputEnv::init(const char* mode, const char* path, bool hitOnly,
                              const char* inEncoding) {
  // A null argument keeps the value set by an earlier init.
  if (inEncoding != nullptr) inEncoding_ = inEncoding;
  // "stdout" empties path_, and openOutput takes an empty path to mean standard output.
  if (path != nullptr) path_ = std::string(path) == kStdout ? "" : path;
  hitOnly_ = hitOnly;
  mode_.reset();
  // Only the first letter of the mode is read; a null mode leaves every bit clear.
  if (mode != nullptr) mode_ = std::bitset<8>(ModeBits(mode[0]));
  return openOutput(true);
}

int PtnMatcherOutputEnv::openOutput(bool truncate) {
  if (path_.empty()) {
    out_ = &std::cout;
  } else {
    if (!file_) file_.reset(new std::ofstream());
    if (file_->is_open()) file_->close();
    file_->clear();
    // Appending is for reopening; only a truncating open writes the XML head, so the head appears
    // once per file.
    file_->open(path_, truncate ? std::ios::out | std::ios::trunc : std::ios::out | std::ios::app);
    if (!*file_) {
      // Rendering into a failed stream would lose every document unseen.
      out_ = nullptr;
      return -1;
    }
    out_ = file_.get();
  }
  if (truncate) outputStart(*out_);
  return 0;
}

int PtnMatcherOutputEnv::closeOutput() {
  // Standard output is never closed. Once a file is closed, out_ is null, so nothing more reaches
  // it.
  if (file_) {
    file_->flush();
    file_->close();
    file_.reset();
    out_ = nullptr;
  }
  return 0;
}

void PtnMatcherOutputEnv::outputStart(std::ostream& out) const {
  if (mode_.test(OUTPUT_XML)) out << kXmlHead;
}

void PtnMatcherOutputEnv::outputEnd(std::ostream& out) const {
  if (mode_.test(OUTPUT_XML)) out << kXmlTail;
}

bool PtnMatcherOutputEnv::isOutputMode(OutputMode bit) const {
  return mode_.test(static_cast<size_t>(bit));  // throws std::out_of_range above 7
}

// ------------------------------------------------------------ one document

void PtnMatcherOutput::outputMatches(PtnMatcher& matcher, int sentenceId,
                                     SentenceForPtnmatching& sentence, std::list<PtnMatch>& hits,
                                     const char* docId, int segmentId) {
  // In hit-only mode, sentences without hits leave no trace and are not counted.
  if (hits.empty() && env_->isHitOnly()) return;
  // The counter grows once per rendered sentence, not per hit. Only the very first sentence
  // rendered through this environment writes the base-form legend.
  const bool first = env_->getNbHits() == 0;
  env_->incrementNbHits();
  if (docId == nullptr) docId = "";
  std::string text;
  Utf8Writer out(text, env_->getInEncoding());
  std::string r1;
  std::string r0;
  // The checks run in this order, so only one branch renders. Text mode without the trace bit
  // comes first, then text with trace, then XML, base and two renderings.
  if (env_->isOutputMode(OUTPUT_TEXT) && !env_->isOutputMode(OUTPUT_TRACE)) {
    for (PtnMatch& hit : hits) {
      Pattern& pattern = *hit.getPattern();
      for (PtnOutputFmt& format : pattern.getOutputFmts(E_OUTPUTFMT_OUTPUT)) {
        if (!IsValidFormat(format)) continue;
        // Formats that render to nothing are left out. Each remaining format gives one line: the
        // rendering, set/pattern, the document id, and the sentence with the variable tokens
        // inside the hit wrapped in <* *>.
        if (hit.getOutput(format, r1, PTNMATCH_FMT_LEADTERM, true).empty()) continue;
        out << r1 << '\t' << pattern.getSetName() << '/' << pattern.getName() << '\t' << docId
            << '\t';
        for (Token* token : Tokens(sentence)) {
          const bool marked = token->getType() == Token::TOK_VAR && InRange(*token, hit);
          if (marked) out << "<*";
          out << token->getValue();
          if (marked) out << "*>";
        }
        out << '\n';
      }
    }
  } else if (env_->isOutputMode(OUTPUT_TEXT)) {
    out << "input : " << sentence.getText() << '\n'
        << "inputForMatching : " << sentence.getTextForPtnmatching(true) << '\n';
    for (PtnMatch& hit : hits) {
      Pattern& pattern = *hit.getPattern();
      for (PtnOutputFmt& format : pattern.getOutputFmts(E_OUTPUTFMT_OUTPUT)) {
        if (!IsValidFormat(format)) continue;
        hit.getOutput(format, r1, PTNMATCH_FMT_LEADTERM, true);
        out << "output " << pattern.getSetName() << '/' << pattern.getName() << ": " << docId
            << '\t' << r1 << '\n';
      }
    }
    out << '\n';
  } else if (env_->isOutputMode(OUTPUT_XML)) {
    WriteXml(sentence, hits, docId, env_->isOutputMode(OUTPUT_DETAILED_TOKENS), out);
  } else if (env_->isOutputMode(OUTPUT_BASE)) {
    if (first) WriteLegend(matcher, out);
    int docNumber = 0;
    // A new document header (a new number from the environment, then the id) is written on this
    // output's first call and whenever the document id changes from the previous call.
    if (!numbered_ || lastDocId_ != docId) {
      docNumber = env_->incrementDocId();
      if (numbered_) out << '\n';
      out << docNumber << '\t' << docId << "\n\n";
      lastDocId_ = docId;
      numbered_ = true;
    }
    for (PtnMatch& hit : hits) {
      Pattern& pattern = *hit.getPattern();
      // Numbered as in the legend, so that a line names the format it renders.
      int k = 0;
      for (PtnOutputFmt& format : pattern.getOutputFmts(E_OUTPUTFMT_OUTPUT)) {
        if (!IsValidFormat(format)) continue;
        ++k;
        if (hit.getOutput(format, r1, PTNMATCH_FMT_LEADTERM, true).empty()) continue;
        out << docNumber << '\t' << segmentId << '\t' << FormatNumber(pattern, k) << '\t' << r1
            << '\n';
      }
    }
  } else if (env_->isOutputMode(OUTPUT_TWO_RENDERINGS)) {
    for (PtnMatch& hit : hits) {
      for (PtnOutputFmt& format : hit.getPattern()->getOutputFmts(E_OUTPUTFMT_OUTPUT)) {
        if (!IsValidFormat(format)) continue;
        if (hit.getOutput(format, r1, PTNMATCH_FMT_LEADTERM, true).empty()) continue;
        // Each line pairs the lead-term rendering with the original-text rendering of the same
        // format.
        hit.getOutput(format, r0, PTNMATCH_FMT_ORIG, true);
        out << r1 << '\t' << docId << '\t' << r0 << '\n';
      }
    }
  }
  // The text is held under its sentence id until flushOutput writes the document.
  lines_.emplace(sentenceId, text);
}

void PtnMatcherOutput::outputMatches(const char* t1, const char* t2, const char* t3, const char* t4,
                                     const char* t5, const char* t6, const char* t7, const char* t8,
                                     const char* t9, std::string& sentenceText, int sentenceId, int,
                                     int, int) {
  const auto text = [](const char* t) { return std::string(t != nullptr ? t : ""); };
  std::string line;
  Utf8Writer out(line, env_->getInEncoding());
  out << text(t1) << '\t' << text(t2) << '\t' << text(t5) << '\t' << text(t6) << '\t';
  // The column layout is fixed: the four leading fields are followed by eight "Null" columns.
  for (int i = 0; i < 8; ++i) out << "Null\t";
  if (env_->isOutputMode(OUTPUT_TEXT)) {
    std::string shown = sentenceText;
    for (const std::string& word : {text(t3), text(t4)}) {
      if (word.empty()) continue;
      // Each non-empty word of t3 and t4 is marked inside the sentence. Newlines then become
      // blanks, so the record stays on one output line.
      xt::StringUtil::findandreplace(shown, word, "<*" + word + "*>");
    }
    for (char& c : shown) {
      if (c == '\n') c = ' ';
    }
    out << " \t" << text(t9) << '\t' << shown << '\n';
  } else {
    out << text(t9) << '\t' << text(t3) << '\t' << text(t4) << '\t' << text(t7) << '\t' << text(t8)
        << '\t';
    for (int i = 0; i < 7; ++i) out << "Null\t";
    out << "Null\n";
  }
  lines_.emplace(sentenceId, line);
}

void PtnMatcherOutput::flushOutput() {
  // Without an environment or an open stream, the held lines are dropped rather than kept.
  std::ostream* out = env_ != nullptr ? env_->getOutputStream() : nullptr;
  if (out != nullptr) {
    for (const auto& line : lines_) *out << line.second;
  }
  lines_.clear();
}

// ------------------------------------------------------------ documents

PtnMatcherOutputDocsManager::~PtnMatcherOutputDocsManager() {
  try {
    writeHeld();
  } catch (...) {
    // A destructor never throws.
  }
}

int PtnMatcherOutputDocsManager::init(const char* mode, const char* path, bool hitOnly,
                                      const char* inEncoding) {
  const int result = env_.init(mode, path, hitOnly, inEncoding);
  // Only a successful open counts as initialised; a refused file leaves the manager uninitialised.
  initialised_ = result == 0;
  return result;
}

PtnMatcherOutput* PtnMatcherOutputDocsManager::current(int key) {
  auto rank = rankByKey_.find(key);
  if (rank == rankByKey_.end()) return nullptr;
  auto output = outputsByRank_.find(rank->second);
  // The result is null for a key that was never started, or whose document has already been
  // flushed.
  return output == outputsByRank_.end() ? nullptr : &output->second;
}

void PtnMatcherOutputDocsManager::startDoc(int key) {
  // Ranks are handed out in start order, and the first entry of outputsByRank_ is the next
  // document to be written.
  PtnMatcherOutput& output = outputsByRank_[nextRank_];
  output.init(env_);
  output.setRank(nextRank_);
  rankByKey_[key] = nextRank_;
  ++nextRank_;
}

void PtnMatcherOutputDocsManager::endDoc(int key) {
  if (PtnMatcherOutput* output = current(key)) output->setProcessed();
  // Documents are written from the front only while each is processed. For example, if key 7 gets
  // rank 0 and key 8 gets rank 1, ending 8 first holds it, and ending 7 then writes rank 0 and
  // then rank 1.
  while (!outputsByRank_.empty() && outputsByRank_.begin()->second.isProcessed()) {
    const int rank = outputsByRank_.begin()->first;
    outputsByRank_.begin()->second.flushOutput();
    outputsByRank_.erase(outputsByRank_.begin());
    // Every key pointing to the written rank is removed. After that, later outputs for those keys
    // find no document and are dropped.
    for (auto it = rankByKey_.begin(); it != rankByKey_.end();) {
      it = it->second == rank ? rankByKey_.erase(it) : std::next(it);
    }
  }
}

void PtnMatcherOutputDocsManager::outputMatches(int key, PtnMatcher& matcher, int sentenceId,
                                                SentenceForPtnmatching& sentence,
                                                std::list<PtnMatch>& hits, const char* docId,
                                                int segmentId) {
  // Output for an unknown or already written key is silently ignored.
  if (PtnMatcherOutput* output = current(key)) {
    output->outputMatches(matcher, sentenceId, sentence, hits, docId, segmentId);
  }
}

void PtnMatcherOutputDocsManager::outputMatches(int key, const char* t1, const char* t2,
                                                const char* t3, const char* t4, const char* t5,
                                                const char* t6, const char* t7, const char* t8,
                                                const char* t9, std::string& sentenceText,
                                                int sentenceId, int a, int b, int c) {
  if (PtnMatcherOutput* output = current(key)) {
    output->outputMatches(t1, t2, t3, t4, t5, t6, t7, t8, t9, sentenceText, sentenceId, a, b, c);
  }
}

void PtnMatcherOutputDocsManager::writeHeld() {
  // Every held document is written, including those not yet ended, and the key table is emptied
  // with them.
  for (auto& output : outputsByRank_) output.second.flushOutput();
  outputsByRank_.clear();
  rankByKey_.clear();
}

void PtnMatcherOutputDocsManager::closeOutput() {
  // Held documents must be written before the file closes, because flushOutput needs the stream.
  writeHeld();
  env_.closeOutput();
}

}  // namespace PEMB
