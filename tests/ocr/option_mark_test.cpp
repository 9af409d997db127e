// The option to click, marked from the first entry the search shows: when
// exactly one option is what it answers, and never a guess.
#include "ocr/option_mark.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank/search.h"
#include "base/codepage.h"
#include "base/files.h"
#include "near/near_match.h"

namespace yz {
namespace {

// The mark for recognised lines on a bank: the question part searched as the
// tool searches it, the options marked against what that shows.
std::string MarkFor(std::string_view plainBank, const std::vector<std::string>& lines) {
  // The bank, the framed question and the search result feed OptionMarkLine in this order. The
  // options are compared only with the entries the search shows, not with the whole bank.
  const auto bank = BankSnapshot::FromPlainText(plainBank);
  const FramedQuestion framed = ReadFramedQuestion(lines);
  // The result is dereferenced at once, so each case's bank and lines must give a result. In the
  // "nothing shown" case that result holds no entry, and the mark comes out empty.
  const std::optional<SearchResult> shown = SearchBank(*bank, framed.searchText);
  return OptionMarkLine(*bank, *shown, framed.options);
}

// A mark is "选", the option's letter, "：", the option text as recognised, then "\r\n". Going by
// the cases, the first shown entry decides, and a mark is made only when exactly one option fits
// its answer part, or the whole entry when it has none. An option equal to the answer beats ones
// only contained in it. Texts compare half width without punctuation or spaces. For example
// 答案：500克 against A.250克 B.500克 gives 选B：500克.
TEST(OptionMarkTest, Table) {
  struct Case {
    const char* name;
    std::string bank;                // plain text, "#" between entries
    std::vector<std::string> lines;  // as recognised
    std::string mark;                // "" for none
  } cases[] = {
      {"the option the answer names", "一斤等于多少克？ 答案：500克#一两等于多少克？ 答案：50克",
       {"一斤等于多少克？", "A.250克 B.500克 C.1000克"}, "选B：500克\r\n"},
      {"options on the question's line", "一斤等于多少克？ 答案：500克", {"一斤等于多少克？ A.250克 B.500克"},
       "选B：500克\r\n"},
      {"an option on the first entry and another on the second: the first decides",
       "一斤等于多少克？ 答案：500克#一公斤等于多少克？ 答案：1000克", {"等于多少克？", "A.500克 B.1000克"},
       "选A：500克\r\n"},
      {"an option text in two entries", "一斤等于多少克？ 答案：500克#半公斤等于多少克？ 答案：500克",
       {"等于多少克？", "A.250克 B.500克"}, "选B：500克\r\n"},
      {"two options both in the answer", "长江和黄河哪条更长？ 答案：长江比黄河长", {"长江和黄河哪条更长？", "A.长江 B.黄河"},
       ""},
      {"two options in an entry without an answer part", "长江和黄河哪条更长？长江", {"长江和黄河", "A.长江 B.黄河"}, ""},
      {"no option in the answer", "一斤等于多少克？ 答案：500克", {"一斤等于多少克？", "A.250克 B.1000克"}, ""},
      {"an option in the question but not in the answer",
       "长江是中国第一长河，它发源于哪座山脉？ 答案：唐古拉山脉", {"它发源于哪座山脉？", "A.长江 B.唐古拉山脉 C.昆仑山"},
       "选B：唐古拉山脉\r\n"},
      {"an entry without an answer part: the whole entry", "王羲之写了《兰亭集序》", {"兰亭集序", "A.王献之 B.王羲之"},
       "选B：王羲之\r\n"},
      {"one character, equal to the answer part", "地球是圆的吗？ 答案：是", {"地球是圆的吗？", "A.是 B.否"},
       "选A：是\r\n"},
      {"one character, the answer part longer", "月亮会发光吗？ 答案：不会", {"月亮会发光吗？", "A.会 B.不会"},
       "选B：不会\r\n"},
      {"one character without an answer part", "天空是什么颜色？蓝色的", {"天空是什么颜色？", "A.蓝 B.红"}, ""},
      {"one character without an answer part, beside a longer option", "月亮会发光吗？不会，它反射阳光",
       {"月亮会发光吗？", "A.会 B.不会"}, "选B：不会\r\n"},
      {"several in the answer, one equal to it", "一斤半等于多少克？ 答案：750克", {"一斤半等于多少克？", "A.50克 B.750克"},
       "选B：750克\r\n"},
      {"several in the answer, none equal to it", "一斤半等于多少克？ 答案：约750克", {"一斤半等于多少克？", "A.50克 B.750克"},
       ""},
      {"compared half width without punctuation or spaces", "水的化学式是什么？ 答案：Ｈ２Ｏ。", {"水的化学式是什么？", "A.h 2-o B.CO２"},
       "选A：h 2-o\r\n"},
      // A number the bank writes full width, read half width, in each layout.
      {"full-width digits in the bank, options one a line", "一斤等于多少克？ 答案：５００克",
       {"一斤等于多少克？", "A.250克", "B.500克", "C.1000克", "D.50克"}, "选B：500克\r\n"},
      {"full-width digits in the bank, two options a line", "一斤等于多少克？ 答案：５００克",
       {"一斤等于多少克？", "A.250克　　B.500克", "C.1000克　　D.50克"}, "选B：500克\r\n"},
      {"full-width digits in the bank, all on one line", "一斤等于多少克？ 答案：５００克",
       {"一斤等于多少克？", "A.250克 B.500克 C.1000克 D.50克"}, "选B：500克\r\n"},
      {"full-width digits in the bank, a character beside them misread", "一斤等于多少克？ 答案：５００克",
       {"一斤等于多少克？", "A.250克 B.500兑 C.1000克 D.50克"}, "选B：500兑\r\n"},
      {"the full-width letter and the text as recognised", "一斤等于多少克？ 答案：500克", {"一斤等于多少克？", "Ａ．２５０克　Ｂ．５００ 克"},
       "选Ｂ：５００ 克\r\n"},
      {"a letter answer by the entry's own options, in another order",
       "下列哪种动物是哺乳动物？\r\nＡ．鲨鱼　Ｂ．海豚　Ｃ．金枪鱼\r\n答案：Ｂ", {"下列哪种动物是哺乳动物？", "A.海豚 B.鲨鱼 C.金枪鱼"},
       "选A：海豚\r\n"},
      {"a letter answer without options of its own", "下列哪种动物是哺乳动物？ 答案：B", {"下列哪种动物是哺乳动物？", "A.海豚 B.鲨鱼"},
       ""},
      {"a letter read twice", "一斤等于多少克？ 答案：500克", {"一斤等于多少克？", "A.250克 A.500克"}, ""},
      {"the question repeated with another answer", "一斤等于多少克？ 答案：500克#一斤等于多少克? 答案:250克",
       {"一斤等于多少克", "A.250克 B.500克"}, ""},
      {"the question repeated with the same answer", "一斤等于多少克？ 答案：500克#一斤等于多少克? 答案: 500 克",
       {"一斤等于多少克", "A.250克 B.500克"}, "选B：500克\r\n"},
      {"an answer of three or more with a character misread", "“芳丛欲吐新芽长”的下一句是什么？ 答案：深谷知谁著眼观",
       {"“芳丛欲吐新芽长”的下一句是什么？", "A.街头雪泥即渐干 B.深谷知谁荐眼观"}, "选B：深谷知谁荐眼观\r\n"},
      {"a misread answer, but another option nearly as close", "谁写了“处士例营营”？ 答案：刘长卿",
       {"谁写了“处士例营营”？", "A.刘长由 B.刘长仁 C.郑思肖"}, ""},
      {"a misread answer of three, another option sharing one character", "谁写了“处士例营营”？ 答案：刘长卿",
       {"谁写了“处士例营营”？", "A.刘长由 B.刘得仁 C.郑思肖"}, "选A：刘长由\r\n"},
      {"two characters misread in an answer of four", "我国追问最大的分享是哪个？ 答案：交货歉意",
       {"我国追问最大的分享是哪个？", "A.应该祥和 B.交铁数意"}, ""},
      {"two misread in an answer of four, one as an engine reads its look-alike", "我国追问最大的分享是哪个？ 答案：遣词造句",
       {"我国追问最大的分享是哪个？", "A.应该祥和 B.遗词造包"}, "选B：遗词造包\r\n"},
      {"two misread in an answer of five, every other option far", "“红桥二十四”的下一句是什么？ 答案：明月照笙歌",
       {"“红桥二十四”的下一句是什么？", "A.云连平地起 B.昌明月照和歌 C.幽寻乱后稀 D.清坐委炉烟"}, "选B：昌明月照和歌\r\n"},
      {"two misread in an answer of five, another option sharing three", "“红桥二十四”的下一句是什么？ 答案：明月照笙歌",
       {"“红桥二十四”的下一句是什么？", "A.明月照松林 B.昌明月照和歌 C.幽寻乱后稀"}, ""},
      {"Latin letters left of a marker, for an answer without any", "中英文圈内流经的一道道有几个？ 答案：４４９和",
       {"中英文圈内流经的一道道有几个?", "A)423另 B)113多", "C)j449和 D)497年"}, "选C：j449和\r\n"},
      {"Latin letters count for an answer that has them", "柑橘富含哪种维生素？ 答案：维生素C",
       {"柑橘富含哪种维生素？", "A.维生素C B.维生素D"}, "选A：维生素C\r\n"},
      {"one misread in an answer of two", "《秋怀》的作者是谁？ 答案：陆游", {"《秋怀》的作者是谁？", "A.陆淤 B.黄庭坚"},
       "选A：陆淤\r\n"},
      {"one misread in an answer of two, another option sharing the other character", "《秋怀》的作者是谁？ 答案：陆游",
       {"《秋怀》的作者是谁？", "A.陆淤 B.陆机"}, ""},
      {"a number is never a misreading", "左翼有多少个呆过？ 答案：7了", {"左翼有多少个呆过？", "A.9来 B.9了 C.1虎"}, ""},
      {"a numeral read for a character of an answer without one", "《果泉来馆中》的作者是谁？ 答案：张埴",
       {"《果泉来馆中》的作者是谁？", "A:刘宰 B:张十 C:胡宏 D:杜甫"}, "选B：张十\r\n"},
      {"a misread character beside the right number", "左翼有多少个呆过？ 答案：7了", {"左翼有多少个呆过？", "A.9来 B.7子 C.1虎"},
       "选B：7子\r\n"},
      {"a numeral read for a character and a character for a numeral", "“一波才动众波随”的下一句是什么？ 答案：光徧千灯无坏杂",
       {"“一波才动众波随”的下一句是什么？", "A)铅汞共成真地气", "B)岸下长江流浩浩", "C)左右何尝去作臣", "D)光得干灯无坏杂"},
       "选D：光得干灯无坏杂\r\n"},
      {"a numeral put after an answer without one", "关羽戏子通常有几种不解？ 答案：说白了",
       {"关羽戏子通常有几种不解？", "A.第二 B.说白了7 C.战场昨晚 D.隆胸所谓"}, "选B：说白了7\r\n"},
      {"a number longer by a numeral is another", "“猫儿无再生”出自哪首诗？ 答案：《颂古四十五首其二》释如珙",
       {"“猫儿无再生”出自哪首诗？", "A、《寿处州徐守三首其二》王之户", "B、《颂古四十五首其二二》释如珙"}, ""},
      {"the first entry answers no option, the same question again answers one",
       "《秋怀》的作者是谁？ 答案：陆游#《秋怀》的作者是谁? 答案:黄庭坚", {"《秋怀》的作者是谁", "A.江休复 B.黄庭坚"},
       "选B：黄庭坚\r\n"},
      {"no options: no mark", "一斤等于多少克？ 答案：500克", {"一斤等于多少克？"}, ""},
      {"nothing shown: no mark", "一斤等于多少克？ 答案：500克", {"一两等于多少克？", "A.50克 B.500克"}, ""},
  };
  // Misreadings are tolerated only when no other option comes nearly as close. 深谷知谁荐眼观 differs
  // from 深谷知谁著眼观 in one character of seven and is marked. 刘长由 and 刘长仁 each differ from 刘长卿 in one
  // character, so neither is marked. A numeral that differs never counts as a misreading.
  for (const Case& c : cases) EXPECT_EQ(MarkFor(c.bank, c.lines), c.mark) << c.name;
}

// A question one word away from an entry, framed with options that hold the
// entry's answer, is another question: the options alone never make the
// entry its own, and no option is marked. The entry's own question with a
// look-alike misread keeps its mark.
TEST(OptionMarkTest, ATwinOfAnEntryGetsNoMark) {
  // The sample bank is read from the run directory and converted from UTF-8 to GBK before the
  // snapshot is built from it.
  const auto bank = BankSnapshot::FromPlainText(Utf8ToGbk(ReadWholeFile(RunDirectory() + "/sample/bank.txt")));
  struct Case {
    const char* name;
    std::vector<std::string> lines;  // as recognised
    std::string mark;                // "" for none
  } cases[] = {
      {"最小 for 最大", {"太阳系中体积最小的行星是哪一颗？", "A.水星 B.木星 C.火星 D.地球"}, ""},
      {"a look-alike misread", {"太阳系中体积最大的行星是哪一颖？", "A.水星 B.木星 C.火星 D.地球"}, "选B：木星\r\n"},
      {"a negation added", {"银行的“行”与行走的“行”读音不相同吗？", "A.相同 B.不相同"}, ""},
      {"another name", {"《西游记》中猪八戒的师父是谁？", "A.唐僧 B.观音 C.如来 D.菩提祖师"}, ""},
  };
  for (const Case& c : cases) {
    const FramedQuestion framed = ReadFramedQuestion(c.lines);
    // The search gets answersOption built from the framed options, so near matches may lean on
    // which entry answers an option. These cases check that a one-word-different question is still
    // not taken as that entry.
    const auto shown =
        SearchWithNearMatches(*bank, framed.searchText, {.answersOption = AnswersOneOf(framed.options)});
    ASSERT_TRUE(shown) << c.name;
    EXPECT_EQ(OptionMarkLine(*bank, *shown, framed.options), c.mark) << c.name;
    // No mark must go with no shown entry: a twin shows nothing rather than the entry unmarked.
    // The look-alike misread shows the entry and marks B.
    EXPECT_EQ(shown->entries.empty(), c.mark.empty()) << c.name;
  }
}

// The mark's line and the entries fit the box together: the entries are
// laid out in what the mark leaves, the last line counting the rest, and
// the box is never cut mid-line.
TEST(OptionMarkTest, TheMarkAndTheEntriesFitTheBoxTogether) {
  // Twenty entries share the searched question and differ only in their number. Listing them all
  // overruns kResultLimit, so the tail has to be cut to a count line.
  std::string plain;
  for (int i = 0; i < 20; ++i) plain += "一斤等于多少克？这是第" + std::to_string(i) + "种问法 答案：500克#";
  const auto bank = BankSnapshot::FromPlainText(plain);
  const FramedQuestion framed = ReadFramedQuestion(std::vector<std::string>{"一斤等于多少克", "A.250克 B.500克 C.1000克"});
  // MarkedSearch puts the mark first and lays the entries out in the room left after it.
  const std::optional<std::string> shown = MarkedSearch(*bank, framed.searchText, framed.options);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->starts_with("选B：500克\r\n")) << GbkToUtf8(*shown);
  // The limit covers the mark and the entries together.
  EXPECT_LE(shown->size(), kResultLimit);
  // rfind takes the last 还有. Adding 4 skips its two GBK characters of two bytes each, and stoul
  // reads the count after them. The whole tail must then equal MoreEntriesLine of that count, so
  // the box ends on a complete line.
  const size_t more = shown->rfind("还有");
  ASSERT_NE(more, std::string::npos) << GbkToUtf8(*shown);
  const size_t rest = std::stoul(shown->substr(more + 4));
  EXPECT_EQ(shown->substr(more), MoreEntriesLine(rest)) << GbkToUtf8(*shown);
  // Room enough: the same entries as without the mark.
  const std::optional<std::string> roomy = MarkedSearch(*bank, framed.searchText, framed.options, {.limit = 10000});
  // At a limit of 10000 nothing is cut, so the marked text is exactly the mark followed by
  // SearchBank's text at the same limit. The mark takes room but does not change which entries
  // show.
  EXPECT_EQ(*roomy, "选B：500克\r\n" + SearchBank(*bank, framed.searchText, {.limit = 10000})->text);
}

TEST(OptionMarkTest, AnsweredOptionNamesTheOption) {
  const std::vector<QuestionOption> options = {{.letter = 'A', .marker = "A", .text = "250克"},
                                               {.letter = 'B', .marker = "B", .text = "500克"}};
  // The result is a zero-based index into the options: 1 is B, whose text 500克 is the answer part.
  EXPECT_EQ(AnsweredOption("一斤等于多少克？ 答案：500克", options), 1u);
  // The last "答案" starts the answer part: one in the question is none.
  EXPECT_EQ(AnsweredOption("“250克的答案”是什么？ 答案：500克", options), 1u);
  // With no options, or an empty entry, there is nothing to name, and the result is nullopt.
  EXPECT_EQ(AnsweredOption("一斤等于多少克？ 答案：500克", {}), std::nullopt);
  EXPECT_EQ(AnsweredOption("", options), std::nullopt);
}

}  // namespace
}  // namespace yz
