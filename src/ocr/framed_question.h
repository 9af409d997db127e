// A question framed together with its options. Players frame the question in
// a hurry, and many quiz panels put the options right under it, so the
// capture often holds "第3题：一斤等于多少克？" and below it
// "A.250克 B.500克 C.1000克". No entry holds the options as a screen lays
// them out, so searched with the question they find nothing, not even a near
// match; read apart, the question is searched alone and the options let the
// tool mark the one to click (option_mark.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace yz {

struct QuestionOption {
  char letter = 0;     // 'A' to 'D', whatever width it was recognised in
  std::string marker;  // the letter as recognised, "B" or the full-width one, or as its place gave it
  std::string text;    // the option's text as recognised, without the spaces around it
};

struct FramedQuestion {
  // What the search box gets: the first two lines of the question part, or,
  // without options, the first two lines as recognised.
  std::string searchText;
  // The options in reading order; empty unless at least two letters were read.
  std::vector<QuestionOption> options;
};

// Reads recognised lines (GBK). An option starts with a marker at the start of
// a line or after spacing (spaces, tabs, the ideographic space) or
// punctuation, which is what OCR makes of wide spacing now and then: a
// letter A-D, half or full width, followed by ".", "．", "、", ":", "：", ")"
// or "）" (or what OCR makes of them: ",", "，", "。", "-", ";", "；", "]"),
// or wrapped as "(A)" or "（A）" in either width; spaces may come between. A
// letter after a letter, a digit or an ideograph ("维生素C.") starts none,
// but one stray character before it at a marker's place does ("人A:",
// "5C."). An option's text runs to the spacing before the next marker, or to
// the line's end. The lines before the first option, and the start of its
// line, are the question. Fewer than two letters read are taken for part of
// the question: a question may well start a line with "A." or mention
// "(B)". One letter read with two more markers of their own punctuation
// ("全、温庭筠" over "C、李群玉") is a panel of options still, and so are
// letters read without punctuation at the start of lines one after another
// ("B张械" over "C何基"), and one letter read in its own place of four
// under a question that ended with its question mark.
//
// In rows of options, two or four to a line, OCR loses spacing and
// punctuation too: a marker comes straight after the text before it ("从甲乙
// B:丙丁"), a letter without its punctuation ("C汇总"), a parenthesis read as
// a Latin letter ("Dj职能") or lost ("(日戎号"), or nothing of a marker is
// left but the spacing between two options' texts. Such a marker counts
// where it fits the markers read around it, in reading order over the
// lines: its letter next to the letter before or after it, as many places
// apart, or a marker without one right between two letters that leave it
// one; a letter without punctuation only beside a letter read with its own.
//
// OCR misreads a marker's letter too ("5." for "C.") or loses the marker.
// Options are lettered in order, so such a marker, or text at the start of a
// later line before any marker, gets the letter its place leaves: C between
// B and D, A just before B, D just after C, each its own when four stand
// with the letters read in their places, or, one option a line, the letter
// its line's distance from a letter read gives. The first line is always
// the question's, its number ("5.") no marker, and so is every line up to
// one that ends with a question mark before any letter was read. Four
// lines last in the frame, under such a line or with a letter read in its
// place among them, are the options A to D one a line, whatever OCR made of
// their markers.
//
// No capture rectangle holds more than kFramedTextLimit bytes of text or
// kFramedLineLimit lines: what goes beyond (a service's runaway reply, a
// bank entry of many kilobytes) is cut, on a character, before anything
// is looked for, and the reading takes time in proportion to what is left.
//
// Cases, each layout OCR was seen to make of a panel: FramedQuestionTest.Table
// in tests/ocr/framed_question_test.cpp.
inline constexpr size_t kFramedTextLimit = 4096;
inline constexpr size_t kFramedLineLimit = 200;
FramedQuestion ReadFramedQuestion(const std::vector<std::string>& lines);
// The same for a text whose lines are ended by LF or CR LF: a bank entry, or
// a query given on the command line.
FramedQuestion ReadFramedQuestion(std::string_view text);

}  // namespace yz
