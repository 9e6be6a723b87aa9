// The text field: what typing keeps (printable Unicode) and refuses (control characters,
// malformed UTF-8, characters past the limit), backspace by whole characters, and the
// label that shows the text or the placeholder.

#include "platform/input_field.hpp"

#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/text_label.hpp"

namespace {

using engine::InputField;

// Puts a text field and a label on one object in an engine of its own, then types into the field
// and reads back what it kept and what the label shows. No frame is stepped: typing, backspace and
// set_text take effect at once. The default limit of 0 means no limit. The pointers lead into the
// engine held here, so they are good only as long as the Field is.
struct Field {
  engine::Engine e;
  InputField* field = nullptr;
  engine::TextLabel* label = nullptr;
  explicit Field(int limit = 0) {
    engine::GameObject& o = e.create_object("Name");
    label = &o.add_component<engine::TextLabel>();
    field = &o.add_component<InputField>();
    field->placeholder = "Type your name";
    field->characterLimit = limit;
  }
};

TEST(InputField, TypingKeepsPrintableTextAndRefusesControlCharacters) {
  struct Case {
    const char* what;
    std::string typed;
    std::string kept;
  };
  // A refused character is skipped and typing goes on, while malformed bytes drop everything after
  // them. Literals are split after a hex escape where the next letter would otherwise be read as
  // part of it.
  const Case cases[] = {
      {"plain", "Anna", "Anna"},
      {"accents, CJK, emoji", "Zoë 李 🐴", "Zoë 李 🐴"},
      {"C0 controls and DEL", std::string("a\tb\nc\rd\x1b" "e\x7f" "f\x00g", 14), "abcdefg"},
      {"C1 control U+0085", "a\xc2\x85" "b", "ab"},
      {"line separator", "a\xe2\x80\xa8" "b", "ab"},
      {"malformed: what follows is dropped", "ab\xff" "cd", "ab"},
      {"overlong slash", "a\xc0\xaf", "a"},
      {"encoded surrogate", "a\xed\xa0\x80" "b", "a"},
      {"cut short", "ab\xe2\x80", "ab"},
  };
  for (const Case& c : cases) {
    Field f;
    f.field->type(c.typed);
    EXPECT_EQ(f.field->text, c.kept) << c.what;
  }
}

TEST(InputField, LimitBackspaceAndTheLabel) {
  Field f(3);
  // The limit and the result count characters, not bytes: "Zoë" is three characters in four bytes.
  EXPECT_EQ(f.field->type("Zoë!"), 3u);
  EXPECT_EQ(f.field->text, "Zoë");
  EXPECT_EQ(f.label->text, "Zoë");
  EXPECT_EQ(f.field->length(), 3u);
  f.field->backspace();
  EXPECT_EQ(f.field->text, "Zo") << "a two-byte character goes at once";
  f.field->backspace();
  f.field->backspace();
  f.field->backspace();  // nothing left: nothing happens
  EXPECT_EQ(f.field->text, "");
  EXPECT_EQ(f.label->text, "Type your name");
  f.field->set_text("a\nb");
  EXPECT_EQ(f.field->text, "ab");
}

TEST(InputField, AnAuthoredTextIsFilteredOnAwake) {
  engine::Engine e;
  engine::GameObject& o = e.create_object("Hidden");
  // Hidden first, so that awake waits until the raw text has been assigned directly, past the
  // filter in type() and set_text().
  o.set_active(false);
  InputField& f = o.add_component<InputField>();
  f.text = "x\ty";
  o.set_active(true);
  EXPECT_EQ(f.text, "xy");
}

}  // namespace
