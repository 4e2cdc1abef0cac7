/*
 * Feeds whole layout texts to ParseLayout and checks the tree it returns, the faults it throws and
 * the typed readers of a node. Parsing nests each object's node inside its parent's children,
 * while readers such as Integer, String and Integers judge the shape of a value only when they are
 * asked for it. A syntax fault and a value of the wrong shape both surface as LayoutError.
 */
#include <gtest/gtest.h>

#include <string>

#include "forms/LayoutDescription.h"

namespace lorvane::forms {
namespace {

TEST(LayoutDescription, NestingGivesParentsAndValuesKeepTheirKinds) {
  const LayoutNode root = ParseLayout(
      "\xEF\xBB\xBF# a window\r\n"
      "object Form1 Form\r\n"
      "  Caption = \"澄溪 \\\"q\\\" \\\\ \\u{3000}\"\n"
      "  ClientWidth = 1008\n"
      "\n"
      "  object Panel1 Panel\n"
      "    Align = left\n"
      "    Bounds = 0 -1 +170 720\n"
      "    object Edit1 Edit\n"
      "      Text = \"D:\\\\\"\n"
      "    end\n"
      "  end\n"
      "  object Splitter1 Splitter\n"
      "  end\n"
      "end\n");
  EXPECT_EQ(root.name, "Form1");
  EXPECT_EQ(root.kind, "Form");
  EXPECT_EQ(root.String("Caption"), "澄溪 \"q\" \\ \u3000");
  EXPECT_EQ(root.Integer("ClientWidth"), 1008);
  ASSERT_EQ(root.children.size(), 2u);
  const LayoutNode& panel = root.children[0];
  EXPECT_EQ(panel.Identifier("Align"), "left");
  EXPECT_EQ(panel.Integers("Bounds", 4), (std::vector<long long>{0, -1, 170, 720}));
  ASSERT_EQ(panel.children.size(), 1u);
  EXPECT_EQ(panel.children[0].String("Text"), "D:\\");
  EXPECT_EQ(root.children[1].name, "Splitter1");
  EXPECT_FALSE(root.Integer("ClientHeight").has_value());
  EXPECT_EQ(panel.line, 6);
}

TEST(LayoutDescription, FaultsNameTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"object F Form\n  Caption = \"open\nend\n", "line 2: unclosed string"},
      {"object F Form\n", "line 1: object F has no 'end'"},
      {"end\n", "line 1: 'end' without 'object'"},
      {"object F Form\nend\nobject G Form\nend\n", "line 3: only one outermost object"},
      {"object F Form\n  Width 3\nend\n", "line 2: expected: <key> = <values>"},
      {"object F Form\n  Width =\nend\n", "line 2: Width has no value"},
      {"object F Form\n  Width = 3x\nend\n", "line 2: values must be separated by blanks"},
      {"object F\nend\n", "line 1: expected: object <name> <kind>"},
      {"  Width = 3\n", "line 1: property outside an object"},
      {"object F Form\n  T = \"\\q\"\nend\n", "line 2: unknown escape \\q"},
      {"object F Form\n  T = \"\\u{D800}\"\nend\n", "line 2: escape names no Unicode scalar value"},
      {"object F Form\n  T = 99999999999999999999\nend\n", "line 2: bad number"},
      {"# nothing\n", "no object"},
  };
  // The message is looked for inside what(), so the text around it may vary. An exception of
  // another type is not caught here; it ends the loop and fails the test.
  for (const Case& c : cases) {
    try {
      ParseLayout(c.text);
      ADD_FAILURE() << "no fault for: " << c.text;
    } catch (const LayoutError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(LayoutDescription, TypedReadersRefuseValuesOfAnotherShape) {
  const LayoutNode node =
      ParseLayout("object F Form\n  A = 1 2\n  B = name\n  C = \"text\"\n  D = maybe\n  B = other\nend\n");
  // A holds two values, so it is refused both as a single integer and as a list of four. The
  // parser itself accepts this text, the repeated B included.
  EXPECT_THROW(node.Integer("A"), LayoutError);
  EXPECT_THROW(node.Integers("A", 4), LayoutError);
  EXPECT_THROW(node.String("B"), LayoutError);
  EXPECT_THROW(node.Integer("C"), LayoutError);
  EXPECT_THROW(node.Boolean("D"), LayoutError);
  EXPECT_EQ(node.Identifier("B"), "other");  // the last statement wins
}

}  // namespace
}  // namespace lorvane::forms
