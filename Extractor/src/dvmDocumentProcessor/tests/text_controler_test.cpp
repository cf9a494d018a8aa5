/*
 * Tests TextControler in two layers. The single passes run on a raw char buffer that ends in two
 * 0xFF markers, with an optional tail of slack so the sanitizer can catch an overrun. clean() runs
 * on a std::string after init has given it a FakeResource, a phase and an optional UStruc
 * analyser. Further tests check that clean()'s skipping of passes matches
 * UControlUsingInternalParser running every pass. They also check that a controller kept across
 * documents answers as a new one with the settings read at each clean. Finally they check that
 * worst-case extract cuts stay inside the buffer and that the defaults hold with no resource at
 * all.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/textControler.h"
#include "Extractor/src/dvmResource/UStruc.h"
#include "common/CException.h"
#include "testsupport/FakeResource.h"

namespace {

using PEMB::TextControler;
using pemb_test::FakeResource;

// The end marker RunPass appends twice. Output is read only up to the first 0xFF, so a pass that
// leaves a 0xFF inside the text cuts what the row sees.
const char kEnd = static_cast<char>(0xFF);

// Runs one pass over `text` in a heap buffer of the text, its two markers and
// `slack` bytes (so the sanitizer sees an overrun); returns the text up to
// the first marker.
std::string RunPass(const std::string& text,
                    const std::function<void(char*, size_t*, size_t)>& pass, size_t slack = 0) {
  // Layout: the text, then two markers, then slack bytes of 'Z'. The length passed is the text
  // alone, while the size passed is the whole buffer.
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back(kEnd);
  buffer.push_back(kEnd);
  buffer.resize(buffer.size() + slack, 'Z');
  size_t length = text.size();
  pass(buffer.data(), &length, buffer.size());
  std::string out;
  // Bytes past the first marker are ignored. Anything a pass writes there, or a length it updates,
  // is not compared.
  for (char c : buffer) {
    if (c == kEnd) break;
    out += c;
  }
  return out;
}

struct PassCase {
  const char* name;
  std::string text;
  std::string expected;
};

template <size_t N>
void ExpectPass(const PassCase (&cases)[N],
                const std::function<void(TextControler&, char*, size_t*, size_t)>& pass) {
  for (const PassCase& c : cases) {
    // A new controller for each row, so no state carries from one row into the next.
    TextControler controler;
    const std::string out =
        RunPass(c.text, [&](char* b, size_t* l, size_t size) { pass(controler, b, l, size); });
    EXPECT_EQ(c.expected, out) << c.name;
  }
}

TEST(TextControlerPassTest, EndOfFileMapping) {
  // CRLF and a lone CR both become a single LF. A colon is rewritten to ';' only when '<' follows
  // it directly, so " :z" keeps its colon. The mapped bytes above 0x7F become blanks, ';', an
  // apostrophe or another single byte, one for one.
  const PassCase cases[] = {
      {"quotes and blanks", "a\"b\x93q\x94 \xA0\xFF", "a b q    "},
      {"dashes",
       "a\x96"
       "b\x97\x85",
       "a;b;;"},
      {"colon before a tag", "x:<y :z", "x;<y :z"},
      {"apostrophes", "\x91q\x92\xB4", "'q''"},
      {"windows-1252 only", "\x83\x8C\x8D\x90\xBA\xBF", "\xE9\x9C\xE7\xEA ;"},
      {"line ends", "a\r\nb\rc\nd", "a\nb\nc\nd"},
      {"no carriage return keeps line feeds", "a\nb", "a\nb"},
  };
  // UControlEOF takes the length by value, so it can rewrite bytes but cannot shorten the text.
  ExpectPass(cases, [](TextControler& t, char* b, size_t* l, size_t) { t.UControlEOF(b, *l); });
}

TEST(TextControlerPassTest, Mail) {
  const PassCase cases[] = {
      {"entities", "&nbsp;x&#146;&amp;", " x'&amp;"},
      {"table rows", "a<TR>b</tr>c<td>", "a\r\rb\r\rc<td>"},
      {"quoted-printable", "=E9t=e9=20=FB=", "\xE9t=e9 \xFB="},
      {"transfer encoding", "Content-Transfer-Encoding: quoted-printable\nbody",
       "Content-Transfer-Encoding: " + std::string(16, ' ') + "\nbody"},
      {"message id", "X-UIDL: abc123\nz", "X-UIDL: " + std::string(6, ' ') + "\nz"},
      {"header without a value loses its name", "Content-Transfer-Encoding",
       std::string(23, ' ') + "ng"},
      {"q.ux word", "see Q.UX now", "see QUX  now"},
      {"q.ux inside a word", "faq.ux y", "faq.ux y"},
      {"several dots", "q.ux.y\n", "quxy  \n"},
  };
  // UControlMail receives the length pointer, so it may change the length.
  ExpectPass(cases, [](TextControler& t, char* b, size_t* l, size_t) { t.UControlMail(b, l); });
}

TEST(TextControlerPassTest, WordWithoutDots) {
  struct Case {
    std::string word;
    std::string expected;
  };
  // Each word carries its own 0xFF end byte, and a blank or CR ends the word. In the long row only
  // the first five dots are dropped: five blanks follow "ABCDE", and "F.G" keeps its dot.
  const Case cases[] = {
      {"Q.UX \xFF", "QUX  \xFF"},
      {"Q.UX\r\xFF", "QUX \r\xFF"},
      {"A.B.C.D.E.F.G\xFF", "ABCDE     F.G\xFF"},
      {"ABC \xFF", "ABC \xFF"},
  };
  for (const Case& c : cases) {
    std::string word = c.word;
    // The pass is static and rewrites in place through a char pointer. &word[0] gives it the
    // string's writable bytes, terminator included.
    TextControler::UControlJusquaFinDeMot(&word[0]);
    EXPECT_EQ(c.expected, word) << c.word;
  }
}

TEST(TextControlerPassTest, ToMac) {
  const PassCase cases[] = {
      {"blank after a carriage return", "a\r b\r  c", "a\rb\r c"},
      {"line feeds", "a\nb\n", "a\rb\r"},
      {"leading blank", " a", " a"},
      // The blank is judged by the byte before it as the buffer holds it then:
      // a line feed rewritten in place reads as a carriage return, one moved
      // left by an earlier drop does not.
      {"blank after a line feed", "a\n b", "a\rb"},
      {"blank after a moved line feed", "x\r  y\n z", "x\r y\r z"},
  };
  ExpectPass(cases, [](TextControler& t, char* b, size_t* l, size_t) { t.UControlToMac(b, l); });
}

TEST(TextControlerPassTest, Html) {
  // A 16-byte tail shows how far blanking reaches. After an unclosed <STYLE>, eight tail bytes
  // become blanks. "<style " without '>' has 7 bytes, plus 1 tail byte, making 8 blanks.
  const std::string tail = "0123456789abcdef";
  // The rows keep the buffer length, so tags turn into CRs or blanks instead of being removed. The
  // attachment header "Content-Disposition: attachment; f" has 34 bytes, all blanked up to the
  // 0xFE. In an unclosed script, the byte just before the marker is left alone.
  const PassCase cases[] = {
      {"paragraph end", "a</P>b", "a\r\r\r\rb"},
      {"link end", "a</a>b", "a\r\r\r\rb"},
      {"link start", "<A HREF=x>l", "\r\r\r\r<EF=x>l"},
      {"two breaks", "<BR><BR>x", "\r\r\r\r;   x"},
      {"two breaks with a blank", "<br> <br>x", "\r\r\r\r;    x"},
      {"break before a line feed", "<BR>\nx", "\r\r  \nx"},
      {"break", "<Br>x", "    x"},
      {"paragraph", "<p>x", "\r\r\rx"},
      {"paragraph with attribute", "<p a>x", "<p a>x"},
      {"script", "<script>code</SCRIPT>x", "<script>    </SCRIPT>x"},
      {"unclosed style", "<STYLE>" + tail, "<STYLE>" + std::string(8, ' ') + tail.substr(8)},
      {"style without '>'", "<style " + tail, std::string(8, ' ') + tail.substr(1)},
      {"blanking stops before the last byte", "<script>ab", "<script> b"},
      {"attachment", "x\nContent-Disposition: attachment; f\xFE tail",
       "x\n" + std::string(34, ' ') + "\xFE tail"},
      {"option", "<option value=1>One<b>", "<option value=1 One b>"},
      {"bold and font tags", "<b>x</B>y</font>z", "xyz"},
  };
  ExpectPass(cases, [](TextControler& t, char* b, size_t* l, size_t) { t.UControlHTML(b, l); });
}

TEST(TextControlerPassTest, CarriageReturnsAndCompaction) {
  // A single CR becomes a blank. In a run, every CR but the last is kept, and the last becomes a
  // blank.
  const PassCase rc[] = {
      {"runs keep all but one", "a\rb\r\r\rc", "a b\r\r c"},
  };
  // UControlRC gets no length, so it must stop at the marker RunPass appends.
  ExpectPass(rc, [](TextControler& t, char* b, size_t*, size_t) { t.UControlRC(b, "doc.txt"); });
  const PassCase xls[] = {{"spreadsheet", "a\rb\r\r", "a.b.."}};
  // A path ending in .XLS, here in capitals, turns every CR into a dot rather than a blank.
  ExpectPass(xls, [](TextControler& t, char* b, size_t*, size_t) { t.UControlRC(b, "d.XLS"); });
  const PassCase nullPath[] = {{"no path", "a\rb", "a b"}};
  // A null path is handled like a path that is not a spreadsheet.
  ExpectPass(nullPath,
             [](TextControler& t, char* b, size_t*, size_t) { t.UControlRC(b, nullptr); });

  const PassCase compact[] = {
      {"runs", "a\r\r b  ,,c", "a\r b ,c"},
      {"runs at both ends", "  a,,", " a,"},
      {"second marker",
       "a\xFE"
       "b",
       "a b"},
  };
  ExpectPass(compact,
             [](TextControler& t, char* b, size_t* l, size_t) { t.UControlSupDiversChar(b, l); });
  const PassCase points[] = {
      {"commas and loose dots", "a,b 3.5 end. x.y .z.", "a;b 3.5 end; x.y ;z;"},
  };
  ExpectPass(points,
             [](TextControler& t, char* b, size_t* l, size_t) { t.UControlSupPoint(b, *l); });
  const PassCase sup13[] = {{"database text", "a\rb\r", "a b "}};
  ExpectPass(sup13, [](TextControler& t, char* b, size_t* l, size_t) { t.UControlSup13(b, *l); });
}

class TextControlerCleanTest : public ::testing::Test {
 protected:
  // Builds a new controller for each call and initializes it with the given resource, or with
  // resource_ when none is given. It cleans a copy of text and returns that copy. The return code
  // is written through result only when a pointer is passed.
  std::string Clean(const std::string& text, const char* path = "doc.txt", int phase = 0,
                    PEMB::UStruc* analyser = nullptr, int* result = nullptr,
                    FakeResource* resource = nullptr) {
    TextControler controler;
    controler.init(resource != nullptr ? resource : &resource_, phase, analyser);
    std::string out = text;
    const int r = controler.clean(out, path);
    if (result != nullptr) *result = r;
    return out;
  }
  FakeResource resource_;
};

TEST_F(TextControlerCleanTest, Pipeline) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"exactly the minimum is left alone", "abc\r\ndefgh", "abc\r\ndefgh"},
      {"one byte more runs every pass", "abc\r\ndefghi", "abc defghi"},
      {"0xFF does not cut the text",
       "ab\xFF"
       "cd long text",
       "ab cd long text"},
      {"tab", "a\tb long text", "a. b long text"},
      {"bullet", "a\x95 b long text", "a.  b long text"},
      {"line feeds become blanks", "first line\nsecond line", "first line second line"},
      {"paragraphs keep one break", "first line\n\nsecond line", "first line\r second line"},
      {"html", "<html><p>Some <b>bold</b> text</p></html>", "<html>\r Some bold text\r </html>"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, Clean(c.text)) << c.name;
}

TEST_F(TextControlerCleanTest, RunSettings) {
  struct Case {
    const char* name;
    std::function<void(FakeResource&)> set;
    std::string text;
    const char* path;
    int phase;
    std::string expected;
  };
  // Each row changes only its own fresh FakeResource. Extracts are cut only in phase 2. A maximum
  // of 20 cuts after the sentence that passes it. Database text skips the HTML pass. A .xls path
  // turns line ends into dots. Text links keep <a> tags. Pattern setting 2 only rewrites
  // punctuation. Japanese skips both HTML and compaction.
  const Case cases[] = {
      {"extracts: a short title line disappears, its blanks stay", [](FakeResource&) {},
       "First paragraph is long.\n\n\nTitle\n\n\nSecond paragraph is long.", "doc.txt", 2,
       "First paragraph is long.\r\r  Second paragraph is long."},
      {"extracts only in phase 2", [](FakeResource&) {}, "First paragraph is long.\n\n\nTitle",
       "doc.txt", 1, "First paragraph is long.\r Title"},
      {"long sentence is cut",
       [](FakeResource& r) {
         r.minCharsPerExtract = 0;
         r.maxCharsPerExtract = 20;
       },
       "This sentence is longer than twenty. Next one.", "doc.txt", 2,
       "This sentence is longer than twenty.\r\r Next one."},
      {"maximum of 0 counts as 800", [](FakeResource& r) { r.maxCharsPerExtract = 0; },
       "This sentence is longer than twenty. Next one.", "doc.txt", 2,
       "This sentence is longer than twenty. Next one."},
      {"document unity cuts nothing",
       [](FakeResource& r) { r.textualUnity = PEMB::DVM_TEXTUAL_UNITY_DOCUMENT; },
       "First paragraph is long.\n\n\nTitle", "doc.txt", 2, "First paragraph is long.\r Title"},
      {"database text: only line ends and compaction",
       [](FakeResource& r) { r.documentType = PEMB::DVM_DOCUMENT_TYPE_DATABASE_TEXT; },
       "a\r\nb  c<p> more", "doc.txt", 0, "a\nb c<p> more"},
      {"spreadsheet rows", [](FakeResource&) {}, "row1\nrow2\nrow3", "t.xls", 0, "row1.row2.row3"},
      {"text links keep link tags", [](FakeResource& r) { r.textLink = true; },
       "see <a href=x>here</a> now", "doc.txt", 0, "see <a href=x>here</a> now"},
      {"pattern setting 2 only marks punctuation",
       [](FakeResource& r) { r.extractionPatterns = static_cast<PEMB::DVM_XTPATTERN_TYPE>(2); },
       "a, b. c\nd<p>", "doc.txt", 0, "a; b; c\nd<p>"},
      {"Japanese text skips HTML and compaction",
       [](FakeResource& r) { r.mainLanguage = PEMB::LANG_JAPANESE; }, "ab\r\ncd  <p>\"x\"",
       "doc.txt", 0, "ab cd  <p>\"x\""},
  };
  for (const Case& c : cases) {
    FakeResource resource;
    c.set(resource);
    EXPECT_EQ(c.expected, Clean(c.text, c.path, c.phase, nullptr, nullptr, &resource)) << c.name;
  }
}

// clean() skips the passes that would change nothing in a text; the answer
// must be that of every pass run in order. Each text holds what wakes one
// pass, some only after an earlier pass has rewritten a byte.
TEST_F(TextControlerCleanTest, SkippedPassesChangeNothing) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"plain words", "Great phone, thanks for the quick delivery!"},
      {"repeated blanks and commas", "Great  phone,, thanks ,, for   the delivery"},
      {"quote", "the \"quick\" delivery"},
      {"code page letter", "caf\x83 and \x8C and \xE9t\xE9"},
      {"carriage returns", "one\r\ntwo\rthree"},
      {"line feed then blank", "one\n two\n\n three"},
      {"blank after a line feed once a byte was dropped", "a\r\nb\n c\n d"},
      {"leading line feed", "\nfirst words"},
      {"colon before a tag", "note:<x> here"},
      {"table row", "cell<tr>next</TR>row"},
      {"tag only", "some <b>bold</b> and <p>paragraph"},
      {"mail codes", "caf=E9 &nbsp;x&#146; a=b"},
      {"header", "Content-Transfer-Encoding: base64\nbody"},
      {"message id", "X-UIDL: abc123\nbody"},
      {"q.ux word", "see q.ux.a.b and faq.ux"},
      {"attachment after a non-breaking space",
       "text Content-Disposition:\xA0"
       "attachment x"},
      {"attachment after a mail blank", "text Content-Disposition:&nbsp;attachment x"},
      {"stop bytes",
       "a\tb\x95 c\x01"
       "d"},
      {"0xFE and 0xFF",
       "a\xFE"
       "b\xFF"
       "c  d"},
      {"words that start no header", "Cont C X-U q. q.u Content"},
  };
  // Applies to resource_, which every Clean call in this test uses, and so to each controller
  // built here.
  resource_.minCharsPerExtract = 0;
  // Every pass in order on a work buffer, then each stop byte written ". ".
  const auto everyPass = [](const std::string& text) {
    std::vector<char> buffer(text.begin(), text.end());
    // The buffer is twice the text plus 16, all filled with markers. That leaves room for passes
    // that grow the text, and a marker still follows whatever they leave.
    buffer.resize(2 * text.size() + 16, kEnd);
    size_t length = text.size();
    TextControler controler;
    controler.UControlUsingInternalParser(buffer.data(), &length, buffer.size(), "doc.txt");
    std::string out;
    for (size_t i = 0; buffer[i] != kEnd; ++i) {
      const unsigned char c = static_cast<unsigned char>(buffer[i]);
      if (c == 0x95 || (c < 0x20 && c != '\n' && c != '\r')) {
        out += ". ";
      } else {
        out += buffer[i];
      }
    }
    return out;
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    expected.push_back(everyPass(c.text));
    EXPECT_EQ(expected.back(), Clean(c.text)) << c.name;
  }
  // A kept controller, in either order, answers as a new one.
  TextControler kept;
  kept.init(&resource_, 0, nullptr);
  for (size_t k = 0; k < 2 * std::size(cases); ++k) {
    // The first n turns run in order and the next n in reverse. With the 20 rows, k = 20 maps to i
    // = 19 and k = 39 maps to i = 0.
    const size_t i = k < std::size(cases) ? k : 2 * std::size(cases) - 1 - k;
    std::string text = cases[i].text;
    EXPECT_EQ(0, kept.clean(text, "doc.txt"));
    EXPECT_EQ(expected[i], text) << cases[i].name << (k < std::size(cases) ? "" : " (reversed)");
  }
}

// One controller cleans a run's documents in turn: each is cleaned as by a
// new controller, with the settings as they stand when it is cleaned.
TEST_F(TextControlerCleanTest, DocumentsInTurnWithSettingsChangedBetweenThem) {
  struct Case {
    const char* name;
    std::function<void(FakeResource&)> set;
    std::string text;
  };
  // 3000 bytes with no break make a long sentence. Around it sit mark-up, a link, a short title
  // between blank lines and a trailing tab, so every setting below has something to act on.
  const std::string longText =
      "A first long paragraph, with <b>mark-up</b> and <a href=x>a link</a>.\n\n\nTitle\n\n\n" +
      std::string(3000, 'w') + ". Last sentence is here.\ttab";
  const Case cases[] = {
      {"long, paragraphs", [](FakeResource&) {}, longText},
      {"short after long", [](FakeResource&) {}, "short\ttext"},
      {"text links on", [](FakeResource& r) { r.textLink = true; }, longText},
      {"documents as unity",
       [](FakeResource& r) { r.textualUnity = PEMB::DVM_TEXTUAL_UNITY_DOCUMENT; }, longText},
      {"small maximum",
       [](FakeResource& r) {
         r.minCharsPerExtract = 0;
         r.maxCharsPerExtract = 20;
       },
       longText},
      {"database text",
       [](FakeResource& r) { r.documentType = PEMB::DVM_DOCUMENT_TYPE_DATABASE_TEXT; }, longText},
      {"patterns",
       [](FakeResource& r) { r.extractionPatterns = static_cast<PEMB::DVM_XTPATTERN_TYPE>(2); },
       longText},
      {"Japanese", [](FakeResource& r) { r.mainLanguage = PEMB::LANG_JAPANESE; }, longText},
      {"back to the first", [](FakeResource&) {}, longText},
  };
  FakeResource shared;
  TextControler reused;
  // init runs once, with a pointer to shared, so each clean must read the settings as they are at
  // that moment.
  reused.init(&shared, 2, nullptr);
  for (const Case& c : cases) {
    // Back to the defaults, then this case's change.
    const FakeResource defaults;
    shared.textLink = defaults.textLink;
    shared.textualUnity = defaults.textualUnity;
    shared.minCharsPerExtract = defaults.minCharsPerExtract;
    shared.maxCharsPerExtract = defaults.maxCharsPerExtract;
    shared.documentType = defaults.documentType;
    shared.extractionPatterns = defaults.extractionPatterns;
    shared.mainLanguage = defaults.mainLanguage;
    c.set(shared);
    FakeResource own;
    c.set(own);
    // The reference answer comes from a new controller built over its own resource with the same
    // change.
    const std::string expected = Clean(c.text, "doc.txt", 2, nullptr, nullptr, &own);
    std::string text = c.text;
    EXPECT_EQ(0, reused.clean(text, "doc.txt")) << c.name;
    EXPECT_EQ(expected, text) << c.name;
  }
}

// Extract cuts add bytes; a text of nothing but short sentences and breaks
// must stay inside the work buffer (checked by the sanitizer).
TEST_F(TextControlerCleanTest, WorstCaseCutsStayInTheBuffer) {
  resource_.minCharsPerExtract = 0;
  resource_.maxCharsPerExtract = 1;
  std::string text;
  // 667 pieces of "a.\n" and 1333 of "b;" make a 4667-byte text. With a maximum of 1, every
  // sentence end forces a cut.
  for (int i = 0; i < 2000; ++i) text += (i % 3 == 0) ? "a.\n" : "b;";
  const std::string out = Clean(text, "doc.txt", 2);
  EXPECT_GT(out.size(), text.size());
  // No end marker may leak into the returned string.
  EXPECT_EQ(std::string::npos, out.find('\xFF'));
}

TEST_F(TextControlerCleanTest, StructuredTexts) {
  resource_.documentType = PEMB::DVM_DOCUMENT_TYPE_STRUCTURED_TEXT;
  std::vector<std::string> keys = {"TITLE:"};
  PEMB::UStruc analyser;
  // Gives the structured-text run an English analyser whose only field key is "TITLE:".
  analyser.initialize(PEMB::LANG_ENGLISH, keys, 0, {});
  struct Case {
    const char* name;
    std::string text;
    int result;
  };
  const Case cases[] = {
      {"field found", "\nTITLE: a long enough title\nmore words", 0},
      {"no field", "\nNOTE: a long enough note\nmore words", -1},
      // A short text is judged alone, not by the document before it.
      {"short text with a field", "\nTITLE: x", 0},
      {"short text without a field", "\nshort", -1},
  };
  for (const Case& c : cases) {
    // Starts at 99 so that a clean which never writes a result would fail the comparison.
    int result = 99;
    Clean(c.text, "doc.txt", 0, &analyser, &result);
    EXPECT_EQ(c.result, result) << c.name;
  }
  int result = 99;
  // An empty text comes back empty with 0, even though it holds no field.
  EXPECT_EQ("", Clean("", "doc.txt", 0, &analyser, &result));
  EXPECT_EQ(0, result) << "empty text";
}

TEST_F(TextControlerCleanTest, WithoutResourceUsesDefaults) {
  // No init, so clean must work from built-in defaults and a null path.
  TextControler controler;
  std::string shortText(800, 'a');
  EXPECT_EQ(0, controler.clean(shortText, nullptr));
  EXPECT_EQ(std::string(800, 'a'), shortText);
  std::string longText = std::string(801, 'a') + "\n\nb";
  EXPECT_EQ(0, controler.clean(longText, nullptr));
  // The 800-byte text stays as it is, while the 804-byte one has its blank line rewritten. The
  // default threshold therefore lies between those lengths.
  EXPECT_EQ(std::string(801, 'a') + "\r b", longText);
}

}  // namespace
