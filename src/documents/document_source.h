#pragma once
// The read-only face of the workbench's document project, for everything that reads documents
// without editing the tree: the bulk window, the tag tools, the exporters and the site
// generator. WorkbenchProject implements it; a table test of an exporter may pass a plain fake.
//
// Nodes. Every node has an id (1 or more) fixed for the node's life and never given to another
// node of the same process; whatever remembers a node keeps its id, never its position, since
// positions shift with every change of the tree. nonode (0) stands for "no node": the parent of
// a top-level node, the answer for an id that is gone.
//
// Order. The absolute index is the node's place in depth-first pre-order (a parent before its
// children, siblings in order), counted from 0: nodeat(i) and absoluteindex(id) answer in
// constant time; after a change of the tree's structure the order is rebuilt once, on the next
// question, never per lookup. level(id) is 0 for a top-level node.
//
// Kinds and states. A group has state 0 (isgroup); a document 1 (unchanged), 2 (changed, its
// current text in its cache copy), or 3 (saved by the workbench). slot(id) is a document's
// attribute slot (1 or more, unique in the project); a group's is 0, or -1 for the group a
// cleared or new project starts with. text(id) is a group's name or a document's full path.
//
// Attributes. attributes(slot) gives the four strings of a slot (tags, title, description, the
// editor's first visible line as decimal text); every string is empty for a slot never written
// and for a slot out of range. doc_count() is the number of documents in the tree,
// doc_slot_counter() the next free slot.
//
// Texts. documenttext(id) is the document's current text with every line followed by CR LF: a
// changed document's from its cache copy (cachefilename(id)), any other from its file, read by
// byte-order mark or else as Windows-1251; a group or an unreadable file gives the empty text.
// The workbench writes its open document back to the cache copy before it hands the documents
// to another window, so readers take texts through documenttext only.
//
// Project lists. picturelist() is the project's picture list (paths), tagstext() the project's
// tags text (tags separated by ",").
//
// Notifications. A DocumentListener added with addlistener hears every change until it is
// removed (a listener must remove itself before it dies). All calls, the questions included, are
// made on the GUI thread; work on another thread runs over what it took from here at its start.

#include <QString>
#include <QStringList>

namespace hv::documents {

inline constexpr int nonode = 0;

enum NodeState { GroupState = 0, UnchangedState = 1, ChangedState = 2, SavedState = 3 };

enum AttributeField { TagsField = 0, TitleField = 1, DescriptionField = 2, TopLineField = 3 };
inline constexpr int attributefieldcount = 4;

struct DocumentAttributes {
    QString tags;
    QString title;
    QString description;
    QString topline;

    const QString& field(AttributeField f) const
    {
        switch (f) {
        case TagsField:
            return tags;
        case TitleField:
            return title;
        case DescriptionField:
            return description;
        case TopLineField:
            break;
        }
        return topline;
    }
    QString& field(AttributeField f)
    {
        return const_cast<QString&>(static_cast<const DocumentAttributes*>(this)->field(f));
    }
    bool operator==(const DocumentAttributes&) const = default;
};

// One change of the tree's structure, told before it happens and after. Rows are positions among
// the parent's children, counted from 0; parent nonode is the top level.
struct StructureChange {
    enum Kind {
        // Anything may have changed (a load, a clear, a large batch): forget every id.
        Reset,
        // Children first..last of parent are new (after) / are about to come (before).
        Insert,
        // Children first..last of parent, with their subtrees, go away.
        Remove,
        // Child `first` of parent moves to become child `destrow` of destparent (destrow counted
        // as before the move, as QAbstractItemModel::beginMoveRows counts it).
        Move,
    };
    Kind kind = Reset;
    int parent = nonode;
    int first = 0;
    int last = 0;
    int destparent = nonode;
    int destrow = 0;
};

class DocumentListener {
public:
    virtual ~DocumentListener() = default;
    virtual void structureabouttochange(const StructureChange&) {}
    virtual void structurechanged(const StructureChange&) {}
    // One node's state or text changed.
    virtual void nodechanged(int /*id*/) {}
    // A slot's attributes changed.
    virtual void attributeschanged(int /*slot*/) {}
    // doc_count or doc_slot_counter changed.
    virtual void counterschanged() {}
    // The picture list grew at its end (replaced false) or was replaced or cleared (replaced
    // true: whoever keeps records per picture drops them).
    virtual void picturelistchanged(bool /*replaced*/) {}
    virtual void tagstextchanged() {}
    // The highlight was switched on or off or its marks changed.
    virtual void highlightchanged() {}
};

class DocumentSource {
public:
    virtual ~DocumentSource() = default;

    virtual int nodecount() const = 0;
    virtual int nodeat(int absoluteindex) const = 0;
    // -1 for an id that is not in the tree.
    virtual int absoluteindex(int id) const = 0;
    virtual int parent(int id) const = 0;
    virtual QList<int> children(int id) const = 0;
    virtual int childcount(int id) const = 0;
    virtual int child(int id, int row) const = 0;
    // The node's position among its parent's children.
    virtual int row(int id) const = 0;
    virtual int level(int id) const = 0;
    virtual bool isgroup(int id) const = 0;
    virtual int state(int id) const = 0;
    virtual int slot(int id) const = 0;
    virtual QString text(int id) const = 0;

    virtual DocumentAttributes attributes(int slot) const = 0;
    virtual int doc_count() const = 0;
    virtual int doc_slot_counter() const = 0;

    virtual QString documenttext(int id) const = 0;
    virtual QString cachefilename(int id) const = 0;

    virtual QStringList picturelist() const = 0;
    virtual QString tagstext() const = 0;

    virtual void addlistener(DocumentListener* listener) = 0;
    virtual void removelistener(DocumentListener* listener) = 0;
};

} // namespace hv::documents
