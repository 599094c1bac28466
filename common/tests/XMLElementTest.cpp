/*
 * Tests the plug-in's XML element wrapper and the pugixml helpers behind it, loading the plug-in
 * in a temporary environment per test. Parse feeds text through a growable byte buffer into the
 * helper's parser and returns the root element. Bytes and Written read a serialized buffer back
 * from its start in 64-byte chunks. The tests cover navigation, attributes, child lookup by name,
 * the lifetime of a parsed tree, writing and rereading, deep trees, declarations, and how loading
 * from streams and files fails.
 */
#include "IIDXMLElement.h"
#include "IQvXMLHelper.h"
#include "ISession.h"
#include "ObjectModel.h"
#include "PugiXMLUtils.h"
#include "QvGrowMemXferBytes.h"
#include "StreamUtil.h"
#include "TessalyFixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

class XMLElementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fEnv.reset(new TessalyEnvironment);
        ASSERT_TRUE(fEnv->Loaded()) << fEnv->LoadError();
        fHelper.reset(UtilsBoss::QueryUtils<IQvXMLHelper>());
        ASSERT_TRUE(fHelper);
    }
    void TearDown() override
    {
        fHelper.reset();
        fEnv.reset();
    }

    InterfacePtr<IQvXMLElement> Parse(const std::string& xml)
    {
        // A block size of 7 makes even short texts span several blocks, so the parser has to read
        // across block boundaries.
        QvGrowMemXferBytes bytes(7); // small blocks: the text spans several
        bytes.Write(const_cast<char*>(xml.data()), static_cast<uint32>(xml.size()));
        return InterfacePtr<IQvXMLElement>(fHelper->ParseXML(&bytes));
    }

    static std::string Text(const WideString& s) { return s.GetUTF8String(); }

    static std::string Bytes(IXferBytes* bytes)
    {
        std::string out;
        // Reads from offset 0 whatever the buffer's current position; the loop ends when Read
        // returns 0.
        bytes->Seek(0, IXferBytes::kSeekFromStart);
        char chunk[64];
        while (uint32 n = bytes->Read(chunk, sizeof chunk))
            out.append(chunk, n);
        return out;
    }

    std::unique_ptr<TessalyEnvironment> fEnv;
    InterfacePtr<IQvXMLHelper> fHelper;
};

TEST_F(XMLElementTest, NavigationSkipsNodesThatAreNotElements)
{
    InterfacePtr<IQvXMLElement> root = Parse("<r><!--note--><a>x<b/>y</a><c/><?pi?></r>");
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->HasChildren());
    // GetText takes the first child even when it is a comment, while the navigation calls below
    // skip comments, text and processing instructions.
    EXPECT_EQ(Text(root->GetText()), "note"); // the first child is the comment

    InterfacePtr<IQvXMLElement> a(root->GetFirstChild());
    ASSERT_TRUE(a);
    EXPECT_EQ(Text(a->GetName()), "a");
    EXPECT_EQ(Text(a->GetText()), "x");
    InterfacePtr<IQvXMLElement> b(a->GetFirstChild());
    ASSERT_TRUE(b);
    EXPECT_EQ(Text(b->GetName()), "b");
    EXPECT_FALSE(b->GetNextSibling());
    EXPECT_FALSE(b->HasChildren());
    EXPECT_EQ(Text(b->GetText()), "");

    InterfacePtr<IQvXMLElement> c(root->GetLastChild());
    ASSERT_TRUE(c);
    EXPECT_EQ(Text(c->GetName()), "c");
    InterfacePtr<IQvXMLElement> back(c->GetPreviousSibling());
    EXPECT_EQ(Text(back->GetName()), "a");

    // Above the root element is the document node, which has an empty name and no parent.
    InterfacePtr<IQvXMLElement> document(root->GetParent());
    ASSERT_TRUE(document);
    EXPECT_EQ(Text(document->GetName()), "");
    InterfacePtr<IQvXMLElement> none(document->GetParent());
    EXPECT_FALSE(none);
}

// The host and the plug-in each resolve their own XML element boss to a different implementation,
// and no implementation is registered twice.
TEST_F(XMLElementTest, TheHostsStructureElementsKeepAnImplementationOfTheirOwn)
{
    ObjectModel& om = ObjectModel::Instance();
    ImplementationID host, plugIn;
    ASSERT_TRUE(om.ResolveImplementation(ClassID(kXMLElementBoss), PMIID(IID_IIDXMLELEMENT), host));
    ASSERT_TRUE(om.ResolveImplementation(ClassID(kQvXMLElementBoss), PMIID(IID_IQVXMLELEMENT), plugIn));
    EXPECT_EQ(host, ImplementationID(kHostXMLElementImpl));
    EXPECT_EQ(plugIn, ImplementationID(kXMLElementImpl));
    EXPECT_TRUE(om.DuplicateRegistrations().empty());
}

TEST_F(XMLElementTest, Attributes)
{
    InterfacePtr<IQvXMLElement> root = Parse("<r one=\"1\" two=\"&lt;2&gt;\"/>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetAttributeCount(), 2);
    WideString name("keep"), value("keep");
    // Indices -1 and 2 are out of range for two attributes, so they fail and leave name unchanged;
    // a failed lookup by name also leaves value unchanged.
    EXPECT_FALSE(root->GetAttributeAt(-1, name, value));
    EXPECT_FALSE(root->GetAttributeAt(2, name, value));
    EXPECT_EQ(Text(name), "keep");
    ASSERT_TRUE(root->GetAttributeAt(1, name, value));
    EXPECT_EQ(Text(name) + "=" + Text(value), "two=<2>");
    EXPECT_FALSE(root->GetAttribute(WideString("three"), value));
    EXPECT_EQ(Text(value), "<2>");

    // Each call with an existing name adds another attribute instead of replacing one, so two
    // attributes become four, and a lookup by name returns the first one set.
    EXPECT_TRUE(root->SetAttribute(WideString("dup"), WideString::FromUTF8("\xC3\xA9rst")));
    EXPECT_TRUE(root->SetAttribute(WideString("dup"), WideString("second")));
    EXPECT_EQ(root->GetAttributeCount(), 4);
    ASSERT_TRUE(root->GetAttribute(WideString("dup"), value));
    EXPECT_EQ(Text(value), "\xC3\xA9rst");

    InterfacePtr<IQvXMLElement> document(root->GetParent());
    // The document node accepts no attributes.
    EXPECT_FALSE(document->SetAttribute(WideString("x"), WideString("y")));
}

TEST_F(XMLElementTest, ChildrenByName)
{
    InterfacePtr<IQvXMLElement> root = Parse("<r><x n=\"1\"/><y/><x n=\"2\"/><x n=\"3\"/></r>");
    K2Vector<InterfacePtr<IQvXMLElement>> list;
    // GetChildren returns 0 and fills the list in document order with only the elements of that
    // name; a name with no match clears the list.
    EXPECT_EQ(root->GetChildren(list, WideString("x")), 0);
    ASSERT_EQ(list.size(), 3u);
    WideString v;
    ASSERT_TRUE(list[2]->GetAttribute(WideString("n"), v));
    EXPECT_EQ(Text(v), "3");
    EXPECT_EQ(root->GetChildren(list, WideString("z")), 0);
    EXPECT_TRUE(list.empty());
}

// AddChild on the root element attaches the new element to the document node instead of the root,
// as the parent's empty name and the root's lack of children show.
TEST_F(XMLElementTest, AddChildAppendsToTheDocumentNode)
{
    InterfacePtr<IQvXMLElement> root = Parse("<r/>");
    InterfacePtr<IQvXMLElement> added(root->AddChild(WideString("n"), WideString("text")));
    ASSERT_TRUE(added);
    EXPECT_EQ(Text(added->GetText()), "text");
    InterfacePtr<IQvXMLElement> parent(added->GetParent());
    EXPECT_EQ(Text(parent->GetName()), ""); // the document, not r
    EXPECT_FALSE(root->HasChildren());
}

// The child stays readable, with its attribute and descendants, after both the root and the helper
// are released.
TEST_F(XMLElementTest, ParsedTreeOutlivesEverythingElse)
{
    InterfacePtr<IQvXMLElement> child;
    {
        InterfacePtr<IQvXMLElement> root = Parse("<r><kept v=\"yes\"><leaf/></kept></r>");
        child.reset(root->GetFirstChild());
        fHelper.reset();
    }
    WideString v;
    ASSERT_TRUE(child->GetAttribute(WideString("v"), v));
    EXPECT_EQ(Text(v), "yes");
    InterfacePtr<IQvXMLElement> leaf(child->GetFirstChild());
    ASSERT_TRUE(leaf);
    EXPECT_EQ(Text(leaf->GetName()), "leaf");
}

TEST_F(XMLElementTest, SerializeThenParseGivesTheSameTree)
{
    InterfacePtr<IQvXMLElement> root = Parse("<?xml version=\"1.0\"?><r a=\"1\"><c>t</c><d/></r>");
    std::unique_ptr<IXferBytes> bytes(fHelper->SerializeXML(root));
    ASSERT_TRUE(bytes);
    // The writer replaces the parsed declaration with its own UTF-8 standalone one, indents with
    // tabs, and writes empty elements as "<d />".
    EXPECT_EQ(Bytes(bytes.get()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<r a=\"1\">\n\t<c>t</c>\n\t<d />\n</r>\n");
    InterfacePtr<IQvXMLElement> again(fHelper->ParseXML(bytes.get()));
    ASSERT_TRUE(again);
    EXPECT_EQ(Text(again->GetName()), "r");
    K2Vector<InterfacePtr<IQvXMLElement>> list;
    again->GetChildren(list, WideString("c"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(Text(list[0]->GetText()), "t");
    // A null element and text that is not XML both give null.
    EXPECT_FALSE(fHelper->SerializeXML(nullptr));
    EXPECT_FALSE(Parse("not xml"));
}

TEST_F(XMLElementTest, DeepNestingIsSerializedInLinearSize)
{
    // Levels to 64 (the text of the deepest element is one) are indented by their depth; a deeper tree is
    // written one node a line without indentation, so that its size grows with its nodes, not with the
    // square of its depth.
    struct Case
    {
        int depth;
        bool indented;
    };
    // 63 and 64 sit on either side of the depth where indentation stops; 3000 checks the
    // unindented form on a much deeper tree.
    for (const Case c : {Case{63, true}, Case{64, false}, Case{3000, false}}) {
        std::string xml;
        for (int i = 0; i < c.depth; ++i)
            xml += "<e a=\"" + std::to_string(i) + "\">";
        xml += "leaf";
        for (int i = 0; i < c.depth; ++i)
            xml += "</e>";
        InterfacePtr<IQvXMLElement> root = Parse(xml);
        ASSERT_TRUE(root) << c.depth;
        std::unique_ptr<IXferBytes> bytes(fHelper->SerializeXML(root));
        ASSERT_TRUE(bytes) << c.depth;
        const std::string written = Bytes(bytes.get());
        // Attributes count from 0, so the innermost element carries depth - 1.
        const std::string deepest = "<e a=\"" + std::to_string(c.depth - 1) + "\">leaf</e>";
        EXPECT_NE(written.find((c.indented ? std::string(static_cast<size_t>(c.depth - 1), '\t') : "\n") + deepest +
                               "\n"),
                  std::string::npos)
            << c.depth;
        // Indented output may grow with the square of the depth, so its bound allows 2 * depth *
        // depth extra bytes; for depth 63 that is 7938. Unindented output must stay within twice
        // the input plus 100 bytes.
        EXPECT_LT(written.size(), 2 * xml.size() + (c.indented ? static_cast<size_t>(2 * c.depth * c.depth) : 100))
            << c.depth;

        // Read back, it is the same tree.
        InterfacePtr<IQvXMLElement> again(fHelper->ParseXML(bytes.get()));
        ASSERT_TRUE(again) << c.depth;
        // The root holds a="0", so the walk starts at its first child with 1. It ends one past the
        // last level: for depth 63, the 62 children bring depth back to 63.
        int depth = 1;
        for (InterfacePtr<IQvXMLElement> e(again->GetFirstChild()); e; e.reset(e->GetFirstChild())) {
            WideString a;
            ASSERT_TRUE(e->GetAttribute(WideString("a"), a));
            EXPECT_EQ(Text(a), std::to_string(depth));
            ++depth;
        }
        EXPECT_EQ(depth, c.depth) << c.depth;
    }
}

// The stream is closed before the buffer is read back from its start.
std::string Written(pugi::xml_node node)
{
    QvGrowMemXferBytes bytes(100);
    InterfacePtr<IPMStream> stream(StreamUtil::CreateMemoryStreamWrite(&bytes));
    PugiXMLUtils::WriteToStream(node, stream);
    stream->Close();
    std::string out;
    bytes.Seek(0, IXferBytes::kSeekFromStart);
    char chunk[64];
    while (uint32 n = bytes.Read(chunk, sizeof chunk))
        out.append(chunk, n);
    return out;
}

TEST_F(XMLElementTest, DeclarationsWhenWriting)
{
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string("<?xml version=\"1.1\"?><r/>", PugiXMLUtils::kParseOptions));
    const std::string declared = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<r />\n";
    EXPECT_EQ(Written(document), declared); // loading dropped the old declaration
    EXPECT_EQ(Written(document), declared); // no second one
    // Writing a single element gives no declaration.
    EXPECT_EQ(Written(document.document_element()), "<r />\n");
}

/// Claims more bytes than it gives.
class ShortBytes : public QvGrowMemXferBytes
{
public:
    // A seek from the end reports 100 bytes past the real end, so a loader that sizes its read
    // from that position finds fewer bytes than announced and fails with status_io_error.
    ShortBytes() : QvGrowMemXferBytes(16) {}
    uint64 Seek(int64 offset, int32 mode) override
    {
        const uint64 p = QvGrowMemXferBytes::Seek(offset, mode);
        return mode == kSeekFromEnd ? p + 100 : p;
    }
};

TEST_F(XMLElementTest, LoadFromStreamFailuresLeaveAnEmptyDocument)
{
    // These logging settings let LoadFromStream's trace reach the log, which is then searched for
    // a closing line with an empty root.
    fEnv->WriteLoggingSettings("level=\"0\"", "<Area name=\"vexd\"/>");
    pugi::xml_document document;
    // The document starts with content, so the test can see that each failed load empties it.
    document.load_string("<old/>");

    QvGrowMemXferBytes empty(16);
    InterfacePtr<IPMStream> stream(StreamUtil::CreateMemoryStreamRead(&empty));
    EXPECT_EQ(PugiXMLUtils::LoadFromStream(stream, document).status, pugi::status_no_document_element);
    EXPECT_FALSE(document.first_child());

    ShortBytes shortBytes;
    const char text[] = "<r/>";
    shortBytes.Write(const_cast<char*>(text), 4);
    InterfacePtr<IPMStream> shortStream(StreamUtil::CreateMemoryStreamRead(&shortBytes));
    EXPECT_EQ(PugiXMLUtils::LoadFromStream(shortStream, document).status, pugi::status_io_error);
    EXPECT_FALSE(document.first_child());

    const std::vector<std::string> lines = fEnv->ReadLogLines();
    ASSERT_FALSE(lines.empty());
    bool emptyRoot = false;
    for (const std::string& l : lines)
        emptyRoot = emptyRoot || l.find("\t</PugiXMLUtils::LoadFromStream root=[]>") != std::string::npos;
    EXPECT_TRUE(emptyRoot);
}

TEST_F(XMLElementTest, LoadFromIDFile)
{
    pugi::xml_document document;
    // A missing file is reported as status_internal_error.
    EXPECT_EQ(PugiXMLUtils::LoadFromIDFile(IDFile(fEnv->TempRoot() + "/missing.xml"), document).status,
              pugi::status_internal_error);
    WriteFile(fEnv->TempRoot() + "/ok.xml", "<r><c/></r>");
    EXPECT_EQ(PugiXMLUtils::LoadFromIDFile(IDFile(fEnv->TempRoot() + "/ok.xml"), document).status, pugi::status_ok);
    EXPECT_STREQ(document.document_element().first_child().name(), "c");
}

} // namespace
