// Recognised lines read as a question and its options: where the options
// are, each marker form, and texts that only look like options.
#include "ocr/framed_question.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace yz {
namespace {

// The options as "A=250克|B=500克", the marker as recognised before "=".
std::string Shown(const std::vector<QuestionOption>& options) {
  // Builds the expected form with each option's marker, not its letter, so a full-width marker
  // such as "Ａ" stays full-width here. An empty vector gives the empty string, which the table
  // uses for "no options found".
  std::string shown;
  // The "|" goes only before the second and later options, because the string is still empty while
  // the first option is appended.
  for (const QuestionOption& o : options) shown += (shown.empty() ? "" : "|") + o.marker + "=" + o.text;
  return shown;
}

// Each case gives the recognised lines and what ReadFramedQuestion must make of them. The cases
// show the rules: with options found, the search text is at most the two question lines above
// them, joined and trimmed. With no options, it is the first two lines joined as they are.
TEST(FramedQuestionTest, Table) {
  struct Case {
    const char* name;
    // Blank lines and stray spaces are part of the input on purpose. Several cases check that they
    // are trimmed only once options are found.
    std::vector<std::string> lines;  // as recognised, GBK
    // The question lines are joined with nothing between them, as in "长江是中国第一长河，它发源于哪座山脉？", so a
    // question split over two lines is searched as one text.
    std::string searchText;
    // In Shown's form, "A=250克|B=500克". An empty string means no option was accepted, and the
    // search text then falls back to the lines as recognised.
    std::string options;
  } cases[] = {
      {"no options: the first two lines, as before",
       {"长江是中国第一长河，", "它发源于哪座山脉？", "第三行"}, "长江是中国第一长河，它发源于哪座山脉？", ""},
      {"no options, the lines kept as they are", {" 一斤 ", "等于多少克？ "}, " 一斤 等于多少克？ ", ""},
      {"options on their own lines",
       {"第3题：一斤等于多少克？", "A.250克", "B.500克", "C.1000克", "D.2000克"}, "第3题：一斤等于多少克？",
       "A=250克|B=500克|C=1000克|D=2000克"},
      {"options on one line under the question", {"第3题：一斤等于多少克？", "A.250克 B.500克  C.1000克"},
       "第3题：一斤等于多少克？", "A=250克|B=500克|C=1000克"},
      {"options on the question's line", {"一斤等于多少克？ A.250克 B.500克"}, "一斤等于多少克？", "A=250克|B=500克"},
      {"options two to a line", {"一斤等于多少克？", "A、250克   B、500克", "C、1000克   D、2000克"},
       "一斤等于多少克？", "A=250克|B=500克|C=1000克|D=2000克"},
      {"a question on two lines", {"长江是中国第一长河，", "它发源于哪座山脉？", "A：唐古拉山脉", "B：昆仑山脉"},
       "长江是中国第一长河，它发源于哪座山脉？", "A=唐古拉山脉|B=昆仑山脉"},
      {"a question on three lines gives its first two", {"一行", "二行", "三行", "A.甲", "B.乙"}, "一行二行",
       "A=甲|B=乙"},
      {"blank lines and spaces around the question", {"", "  一斤等于多少克？ ", "A.250克", "B.500克"},
       "一斤等于多少克？", "A=250克|B=500克"},
      {"full-width markers after ideographic spaces", {"哪种动物是哺乳动物？", "Ａ．鲨鱼　Ｂ．海豚　Ｃ．金枪鱼"},
       "哪种动物是哺乳动物？", "Ａ=鲨鱼|Ｂ=海豚|Ｃ=金枪鱼"},
      {"a letter then a full stop", {"问？", "A．甲 B．乙"}, "问？", "A=甲|B=乙"},
      {"a marker's letter lost, its punctuation left", {"问？", "A.甲 B.乙 . 丙 D.丁"}, "问？", "A=甲|B=乙|C=丙|D=丁"},
      {"a lost letter's 、 after a stray full stop", {"问？", "A、甲 B、乙 。、丙 D、丁"}, "问？", "A=甲|B=乙|C=丙|D=丁"},
      {"a lost letter that could be B or C is no option", {"问？", "A、甲 。、丙 D、丁"}, "问？", "A=甲 。、丙|D=丁"},
      {"a full stop in the question is no option", {"一斤 . 等于多少克？ A.250克 B.500克"}, "一斤 . 等于多少克？",
       "A=250克|B=500克"},
      {"the options alone: searched as recognised", {"Ａ．慢慢来　Ｂ．形似那种", "Ｃ．某事"},
       "Ａ．慢慢来　Ｂ．形似那种Ｃ．某事", "Ａ=慢慢来|Ｂ=形似那种|Ｃ=某事"},
      {"a stray mark before the options is no question", {"“", "A.250克 B.500克"}, "“A.250克 B.500克", "A=250克|B=500克"},
      {"a letter then an enumeration comma", {"问？", "A、甲 B、乙"}, "问？", "A=甲|B=乙"},
      {"a letter then a colon", {"问？", "A:甲 B:乙"}, "问？", "A=甲|B=乙"},
      {"a letter then a full-width colon", {"问？", "A：甲 B：乙"}, "问？", "A=甲|B=乙"},
      {"a letter then a parenthesis", {"问？", "A)甲 B)乙"}, "问？", "A=甲|B=乙"},
      {"a letter then a full-width parenthesis", {"问？", "A）甲 B）乙"}, "问？", "A=甲|B=乙"},
      {"letters in parentheses", {"问？", "(A)甲 (B)乙"}, "问？", "A=甲|B=乙"},
      {"letters in full-width parentheses", {"问？", "（A）甲 （Ｂ）乙"}, "问？", "A=甲|Ｂ=乙"},
      {"parentheses of both widths", {"问？", "(A）甲 （B)乙"}, "问？", "A=甲|B=乙"},
      {"spaces after a marker", {"问？", "A.  甲 乙  B. 丙"}, "问？", "A=甲 乙|B=丙"},
      {"an option without text", {"问？", "A. B.500克"}, "问？", "A=|B=500克"},
      {"a line without a marker after the options", {"问？", "A.甲 B.乙", "请在10秒内作答"}, "问？", "A=甲|B=乙"},
      {"a single marker is part of the question", {"选项 A.是什么意思？", "第二行"}, "选项 A.是什么意思？第二行", ""},
      {"no marker inside a word", {"维生素C.和维生素D：哪个溶于水？"}, "维生素C.和维生素D：哪个溶于水？", ""},
      {"inside a word, beside real markers", {"维生素D：溶于什么？", "A.水 B.脂肪"}, "维生素D：溶于什么？", "A=水|B=脂肪"},
      {"lower case and later letters are no markers", {"问？", "a.甲 b.乙 E.丙 F.丁"}, "问？a.甲 b.乙 E.丙 F.丁", ""},
      {"a letter without its punctuation", {"问？", "A 甲 B 乙"}, "问？A 甲 B 乙", ""},
      {"a marker straight after another", {"问？", "A.B.乙 C.丙"}, "问？", "A=B.乙|C=丙"},
      {"a row of options read without its spacing", {"问？", "A心脏B.皮肤.肝脏D.大脑"}, "问？",
       "A=心脏|B=皮肤|C=肝脏|D=大脑"},
      {"read tightly, never after a digit", {"问？", "A心脏B.皮肤4D.大脑"}, "问？", "A=心脏|B=皮肤4D.大脑"},
      {"a question that starts with a bare A is no row", {"A股的英文名是什么？"}, "A股的英文名是什么？", ""},
      // What OCR makes of the markers.
      {"after a stray quote, without it", {"问？", "A.甲”B.乙  “C.丙"}, "问？", "A=甲|B=乙|C=丙"},
      {"spaces between the letter and its punctuation", {"问？", "A . 甲 B ：乙 ( C ) 丙"}, "问？", "A=甲|B=乙|C=丙"},
      {"a comma for a full stop", {"问？", "A，甲 B,乙"}, "问？", "A=甲|B=乙"},
      {"a stray character before the letter", {"问？", "人A:甲 8B:乙 CC:丙"}, "问？", "A=甲|B=乙|C=丙"},
      {"a misread letter between two read", {"问？", "A.甲 B.乙 5.丙 D.丁"}, "问？", "A=甲|B=乙|C=丙|D=丁"},
      {"a misread A before B", {"问？", "全:甲", "B:乙", "C:丙"}, "问？", "A=甲|B=乙|C=丙"},
      {"a misread D after C", {"问？", "A)甲 B)乙", "C)丙 了)丁"}, "问？", "A=甲|B=乙|C=丙|D=丁"},
      {"a lost marker between two read", {"问？", "A.甲", "乙", "C.丙"}, "问？", "A=甲|B=乙|C=丙"},
      {"a dash for a full stop", {"问？", "A. 甲", "B- 乙", "5. 丙", "D. 丁"}, "问？", "A=甲|B=乙|C=丙|D=丁"},
      {"a letter and a dash in a name is no marker", {"问？", "A.甲 B-52", "C.丙"}, "问？", "A=甲 B-52|C=丙"},
      {"one a line, two markers lost above two read",
       {"“急水滩头翻巨浪，信知家", "富小儿骄”的作者是谁？", "人 释可湘", "也，释道玉", "C. 李龙高", "D. 释惟清"},
       "“急水滩头翻巨浪，信知家富小儿骄”的作者是谁？", "A=释可湘|B=释道玉|C=李龙高|D=释惟清"},
      {"a full stop read as 。, a colon as a semicolon, a parenthesis as a bracket", {"问？", "A。甲 B；乙 C]丙 D;丁"},
       "问？", "A=甲|B=乙|C=丙|D=丁"},
      {"one letter read, three more markers with their own punctuation",
       {"“日中摸索不难知”的作者是谁？", "全、温庭筠", "卫、汪元量", "C、李群玉", "卫、陈师道"},
       "“日中摸索不难知”的作者是谁？", "A=温庭筠|B=汪元量|C=李群玉|D=陈师道"},
      {"one letter read and one more marker is no panel", {"问题", "全、甲", "C、乙"}, "问题全、甲", ""},
      {"four with their own punctuation in their places, under a question of two lines",
       {"朱雀分符的下一句是", "什么", "从，甲 。 于.乙 。 C.丙 。 了，丁"}, "朱雀分符的下一句是什么",
       "A=甲|B=乙|C=丙|D=丁"},
      {"letters without punctuation, one a line", {"《句》的作者是谁？", "人蔡衣", "B张械", "C何基", "D张素"},
       "《句》的作者是谁？", "A=人蔡衣|B=张械|C=何基|D=张素"},
      {"a bare letter under a line that ends with the letter before", {"问？", "人:甲 B:乙", "C丙 D:丁"}, "问？",
       "A=甲|B=乙|C=丙|D=丁"},
      {"bare letters two lines apart", {"问？", "人演员", "B受罪", "5指定", "D窗取"}, "问？",
       "A=人演员|B=受罪|C=5指定|D=窗取"},
      {"a bare letter under the question's first line is no option", {"A股的英文名是什么？", "B超是什么"},
       "A股的英文名是什么？B超是什么", ""},
      {"four in their places", {"问？", "5.甲", "了.乙", "C.丙", "D.丁"}, "问？", "A=甲|B=乙|C=丙|D=丁"},
      {"option A's line lost its marker, under a question of two lines",
       {"长江是中国第一长河，", "它发源于哪座山脉？", "人唐古拉山脉", "B.昆仑山", "C.天山"},
       "长江是中国第一长河，它发源于哪座山脉？", "A=人唐古拉山脉|B=昆仑山|C=天山"},
      {"text before B on its line is option A", {"问？", "及甲  B)乙", "C)丙"}, "问？", "A=及甲|B=乙|C=丙"},
      {"never an A on the first line", {"全:一斤等于多少克？", "B.500克 C.250克"}, "全:一斤等于多少克？",
       "B=500克|C=250克"},
      {"no letter left for a misread one", {"问？", "A.比分 3:2 B.乙"}, "问？", "A=比分 3:2|B=乙"},
      {"no letter left for two misread ones", {"问？", "A.甲 5.乙 6.丙 D.丁 7.戊"}, "问？", "A=甲 5.乙 6.丙|D=丁 7.戊"},
      {"a single marker read beside misread ones", {"问？", "全:甲", "B:乙"}, "问？全:甲", ""},
      {"a Latin letter read between the letter and its punctuation", {"问？", "Al)甲 B)乙", "(Cc)丙 DJ:丁"}, "问？",
       "A=甲|B=乙|C=丙|D=丁"},
      {"a marker read as a character apart in a row", {"问？", "人A. 黄庭坚 也 刘融锡", "C. 李流谦 D. 区仕衡"}, "问？",
       "A=黄庭坚|B=刘融锡|C=李流谦|D=区仕衡"},
      {"a letter read twice, a marker read as a character apart after a stray quote",
       {"“其间丽有此金林\"出自哪首诗?", "人AA，白首太玄经“也 《九房石》周况", "C，晶生后老成 ”D，病怀诗僚属"},
       "“其间丽有此金林\"出自哪首诗?", "A=白首太玄经|B=《九房石》周况|C=晶生后老成|D=病怀诗僚属"},
      {"a text of one character before a marker is no marker", {"问？", "A. 甲 B. 乙 C. 丙 D. 丁"}, "问？",
       "A=甲|B=乙|C=丙|D=丁"},
      {"a misread letter before a semicolon or a dash", {"问？", "A.甲 B.乙 人-丙 了;丁"}, "问？",
       "A=甲|B=乙|C=丙|D=丁"},
      {"punctuation alone before a lost letter's colon", {"问？", "A: 甲 B: 乙", "(: 丙 D: 丁"}, "问？",
       "A=甲|B=乙|C=丙|D=丁"},
      // Rows of options, two or four to a line, as OCR reads them: spacing
      // and punctuation lost, markers run into the text before them.
      {"a parenthesis read as a Latin letter", {"问？", "A)甲 Bj乙", "(C)丙 (Dj丁"}, "问？", "A=甲|B=乙|C=丙|D=丁"},
      {"an i between the letter and its colon", {"问？", "A:甲 B:乙 Ci:丙 D:丁"}, "问？", "A=甲|B=乙|C=丙|D=丁"},
      {"a lost letter's colon read as a semicolon", {"问？", "A : 甲 B : 乙 ; 丙 D : 丁"}, "问？", "A=甲|B=乙|C=丙|D=丁"},
      {"a marker straight after the text, in a row starting with none", {"问？", "从甲乙B:丙丁 C:戊 D:己"}, "问？",
       "A=从甲乙|B=丙丁|C=戊|D=己"},
      {"a marker after a stray digit straight after the text", {"问？", "A，还会有 日，自己论坛5C. 一通受教育 ”刁. 兰兰"},
       "问？", "A=还会有|B=自己论坛|C=一通受教育|D=兰兰"},
      {"a letter without punctuation in a row", {"问？", "A九十 B:授课 。 C汇总 。” D:四名"}, "问？",
       "A=九十|B=授课|C=汇总|D=四名"},
      {"a letter without punctuation after a stray character, under a row", {"问？", "A.方后 B.李茧", "5.陈深 0D文同"},
       "问？", "A=方后|B=李茧|C=陈深|D=文同"},
      {"a letter without punctuation after a stray character at a line's start",
       {"问？", "人A腿山衡量 B .连累之争", "C .跳舞精粹 。。D.客观进步"}, "问？", "A=腿山衡量|B=连累之争|C=跳舞精粹|D=客观进步"},
      {"a misread letter straight after the text", {"问？", "A. 凶浩 B. 赵杞5. 陆游 D. 部比"}, "问？",
       "A=凶浩|B=赵杞|C=陆游|D=部比"},
      {"a misread letter and a comma straight after the text, two places before C", {"问", "从，甲乙也，丙丁。C.戊己。D.庚辛"},
       "问", "A=甲乙|B=丙丁|C=戊己|D=庚辛"},
      {"a comma after the text is no marker before a letter", {"问？", "人 郑思肖，B 吴惟信", "C.释德洪“D， 薛季宣"}, "问？",
       "A=郑思肖|B=吴惟信|C=释德洪|D=薛季宣"},
      {"a marker lost whole, its spacing left", {"问？", "A:神雕 。 B:枫林 ”那么 。 D:指着"}, "问？",
       "A=神雕|B=枫林|C=那么|D=指着"},
      {"the first marker lost, the second misread straight after its text",
       {"2.《中秋殉怀》的作者是淮:", "人杨万里了、许及之", "C、梅尧臣 D、胡仲号"}, "2.《中秋殉怀》的作者是淮:",
       "A=人杨万里|B=许及之|C=梅尧臣|D=胡仲号"},
      {"parentheses with a misread letter, the closing one lost", {"问？", "从李白 (日戎号“(O吴泳 (D)衣袖"}, "问？",
       "A=从李白|B=戎号|C=吴泳|D=衣袖"},
      {"a marker straight after the text, its letter fitting the next line's",
       {"问？", "从随流上下宁能免B:拟绝天骄拔汉放", "C:巡祸优净公先老“D:不妨农亩连云称"}, "问？",
       "A=从随流上下宁能免|B=拟绝天骄拔汉放|C=巡祸优净公先老|D=不妨农亩连云称"},
      {"the question's number is no misread marker",
       {"5.醇酒怀山公的下一句是什么", "人:先生依灵有时。了:向隅有知音", "C:录阿表盛明。D:感叹发秋兴"},
       "5.醇酒怀山公的下一句是什么", "A=先生依灵有时|B=向隅有知音|C=录阿表盛明|D=感叹发秋兴"},
      {"no misread marker straight after another", {"问？", "A、封密考瑞 。 也、叶芮 。 G、【侦)》冬宗滨。 卫， 方回"},
       "问？", "A=封密考瑞|B=叶芮|C=【侦)》冬宗滨|D=方回"},
      {"a row read tightly, a stray quote before a marker no part of the text", {"问？", "A心脏B.皮肤 ” C.肝脏"},
       "问？", "A=心脏|B=皮肤|C=肝脏"},
      {"a line's text after a stray bracket is a place", {"问？", "仆形粗”(B)岳珂", "{O]楼钥 (D访回"}, "问？",
       "A=仆形粗|B=岳珂|C={O]楼钥|D=访回"},
      {"one letter read in its place of four, under the question mark", {"问？", "内陈容 。 昌)兽丰", "O王炎 。 D)孙岩"},
       "问？", "A=内陈容|B=兽丰|C=O王炎|D=孙岩"},
      {"one letter read in its place of four, without a question mark, is none", {"问", "内陈容 。 昌)兽丰", "O王炎 。 D)孙岩"},
       "问内陈容 。 昌)兽丰", ""},
      // The question ends with its question mark: what OCR made of a
      // marker under it is an option's, not the question's.
      {"a line of text under the question mark", {"《满足感》的作者是谁?", "入平凡我们 B.一级崇拜", "G.称号订单 了;显得要到"},
       "《满足感》的作者是谁?", "A=入平凡我们|B=一级崇拜|C=称号订单|D=显得要到"},
      {"the question's second line ends with the question mark",
       {"问题的前半", "后半是什么？", "信，甲 也. 乙 C, 丙 D, 丁"}, "问题的前半后半是什么？", "A=甲|B=乙|C=丙|D=丁"},
      // Four options one a line, as most panels show them.
      {"four lines under the question mark, one letter read", {"《妈事》的作者是谁?", "(内周必大", "(加关刚中", "(王安石", "(D)陈知条"},
       "《妈事》的作者是谁?", "A=(内周必大|B=(加关刚中|C=(王安石|D=陈知条"},
      {"four lines of text under the question mark", {"问？", "甲", "乙", "丙", "丁"}, "问？", "A=甲|B=乙|C=丙|D=丁"},
      {"the last four lines, a letter read in its place", {"《中秋夜登楼望月寄人》", "的作者是谁了", "从李白", "(旧式旦", "{O吴泳", "{D)衣袖"},
       "《中秋夜登楼望月寄人》的作者是谁了", "A=从李白|B=(旧式旦|C={O吴泳|D=衣袖"},
      {"three lines of text under the question mark are none", {"问？", "甲", "乙", "丙"}, "问？甲", ""},
      {"the last four lines without a letter read or a question mark are none", {"问", "甲", "乙", "丙", "丁"}, "问甲", ""},
  };
  // The case name is streamed into both checks, so a failure reports which row of the table broke,
  // not just the differing strings.
  for (const Case& c : cases) {
    // The lines go in as a vector, one string per recognised line. The string_view overload is
    // tested separately below.
    const FramedQuestion framed = ReadFramedQuestion(c.lines);
    EXPECT_EQ(framed.searchText, c.searchText) << c.name;
    EXPECT_EQ(Shown(framed.options), c.options) << c.name;
  }
}

// Checks the option fields one by one, which the table's Shown form hides: the letter, the marker
// and the text are kept separately.
TEST(FramedQuestionTest, LettersAndTextsAsRecognised) {
  // The first marker is full-width inside full-width parentheses and followed by an ideographic
  // space. The second is ASCII with a one-letter text.
  const FramedQuestion framed = ReadFramedQuestion(std::vector<std::string>{"问？", "（Ｃ）　５００ 克　(D) x"});
  ASSERT_EQ(framed.options.size(), 2u);
  // The letter is the ASCII 'C' even though the marker was read as the full-width "Ｃ". A row
  // starting at C is still accepted as options, with no A or B before it.
  EXPECT_EQ(framed.options[0].letter, 'C');
  // The marker keeps the recognised character but drops the parentheses around it.
  EXPECT_EQ(framed.options[0].marker, "Ｃ");
  // The ASCII space inside the text stays, while the ideographic space that separated it from
  // "(D)" is dropped.
  EXPECT_EQ(framed.options[0].text, "５００ 克");
  EXPECT_EQ(framed.options[1].letter, 'D');
  EXPECT_EQ(framed.options[1].text, "x");
}

// Reads the string_view overload, which splits one text into lines before framing it.
TEST(FramedQuestionTest, ATextOfLines) {
  // A bank entry's lines end with CR LF; a query on the command line may hold LF.
  const FramedQuestion entry = ReadFramedQuestion(std::string_view("哪种动物？\r\nＡ．鲨鱼　Ｂ．海豚\r\n"));
  // Neither the CR LF ending nor the empty line after the final CR LF reaches the search text.
  EXPECT_EQ(entry.searchText, "哪种动物？");
  // The full-width markers after an ideographic space are found just as on a line given alone.
  EXPECT_EQ(Shown(entry.options), "Ａ=鲨鱼|Ｂ=海豚");
  // A bare LF also ends a line, and the last line needs no ending of its own.
  EXPECT_EQ(Shown(ReadFramedQuestion(std::string_view("问？\nA.甲\nB.乙")).options), "A=甲|B=乙");
  // An empty text gives an empty search text rather than failing.
  EXPECT_EQ(ReadFramedQuestion(std::string_view("")).searchText, "");
}

// No frame holds more than kFramedTextLimit bytes or kFramedLineLimit
// lines: what goes beyond is cut, on a character, before options are looked
// for, and the search text holds no more.
TEST(FramedQuestionTest, WhatNoFrameHoldsIsCut) {
  // One line of exactly kFramedTextLimit bytes, so together with "问？" the text already passes the
  // limit before the options line is reached.
  const std::string longLine(kFramedTextLimit, 'x');
  const std::vector<std::string> past = {"问？", longLine, "A.甲 B.乙"};
  // The options line lies beyond the cut, so no options are found, even though the same line is
  // read as options when the text is short (see the end of this test).
  EXPECT_TRUE(ReadFramedQuestion(past).options.empty());
  // The search text, built from what is kept, is bounded by the same limit.
  EXPECT_LE(ReadFramedQuestion(past).searchText.size(), kFramedTextLimit);
  // kFramedLineLimit lines of "x" plus the question line put the options line past the line limit,
  // whatever the byte count.
  std::vector<std::string> manyLines(kFramedLineLimit, "x");
  manyLines.insert(manyLines.begin(), "问？");
  manyLines.push_back("A.甲 B.乙");
  EXPECT_TRUE(ReadFramedQuestion(manyLines).options.empty());
  // Cut on a character: a line of ideographs ends whole.
  const std::string ideographs = std::string(1, 'x') + std::string(kFramedTextLimit, '\xB0');
  // Whole characters after one single-byte 'x' always give an odd length. With an even limit L, a
  // plain byte cut would keep 'x' and L - 1 halves, splitting a pair, so a character cut keeps L -
  // 1 bytes. With an odd limit it keeps L bytes. Both are odd.
  EXPECT_EQ(ReadFramedQuestion(std::vector<std::string>{ideographs}).searchText.size() % 2, 1u);
  // Within the limits, the same lines read as before.
  EXPECT_EQ(Shown(ReadFramedQuestion(std::vector<std::string>{"问？", std::string(1000, 'x'), "A.甲 B.乙"}).options),
            "A=甲|B=乙");
}

}  // namespace
}  // namespace yz
