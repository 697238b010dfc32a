#pragma once
// The workbench's project: the document tree with its groups and documents, the attribute slots,
// the two counters, the long-document highlight, the picture list and the tags text. One lives
// for the program's life (the Session owns it); every tree on screen is a view of it. It is
// changed on the GUI thread only.

#include "documents/document_source.h"

#include <QString>
#include <QStringList>

#include <unordered_map>
#include <vector>

namespace hv::documents {

class WorkbenchProject : public DocumentSource {
public:
    // programfolder: with its trailing "/"; the cache copies live in its "cache/" folder.
    explicit WorkbenchProject(const QString& programfolder);
    ~WorkbenchProject() override;
    WorkbenchProject(const WorkbenchProject&) = delete;
    WorkbenchProject& operator=(const WorkbenchProject&) = delete;

    QString programfolder() const { return programfolder_; }

    // DocumentSource
    int nodecount() const override;
    int nodeat(int absoluteindex) const override;
    int absoluteindex(int id) const override;
    int parent(int id) const override;
    QList<int> children(int id) const override;
    int childcount(int id) const override;
    int child(int id, int row) const override;
    int row(int id) const override;
    int level(int id) const override;
    bool isgroup(int id) const override;
    int state(int id) const override;
    int slot(int id) const override;
    QString text(int id) const override;
    DocumentAttributes attributes(int slot) const override;
    int doc_count() const override { return doc_count_; }
    int doc_slot_counter() const override { return doc_slot_counter_; }
    QString documenttext(int id) const override;
    QString cachefilename(int id) const override;
    QStringList picturelist() const override { return pictures_; }
    QString tagstext() const override { return tags_; }
    void addlistener(DocumentListener* listener) override;
    void removelistener(DocumentListener* listener) override;

    // True while the id names a node of the tree.
    bool contains(int id) const;
    // The node as plain data (state, slot, path).
    struct NodeData {
        int state = GroupState;
        int slot = 0;
        QString text;
    };
    NodeData nodedata(int id) const;
    // As documenttext; ok tells whether the file could be read.
    QString documenttext(int id, bool* ok) const;
    // True when `node` is `ancestor` or lies in its subtree.
    bool isinsubtree(int node, int ancestor) const;

    // Groups: a top-level group appended at the end; a group inserted as the first child of a
    // group. Slot 0 unless said.
    int addgroup(const QString& name, int groupslot = 0);
    int insertsubgroup(int parentgroup, const QString& name);
    // A new document: appended under the group (state 1, the next slot, one more document). The
    // caller shows the count.
    int adddocument(int group, const QString& path);
    // The same, placed directly after `sibling` under the same parent.
    int insertdocumentafter(int sibling, const QString& path);
    // Appends a node as it stands in a project file (no counter changes), under parentnode or at
    // the top level for nonode.
    int appendnode(int parentnode, int nodestate, int nodeslot, const QString& nodetext);

    // Deletes the nodes with their subtrees (a node whose ancestor is in the list goes with
    // it), recounts the documents and clears the highlight; an emptied tree gets the group
    // "Новости" (slot 0). Nothing on disk is touched.
    void deletenodes(const std::vector<int>& ids);
    // Moving by drag and drop: refused onto a node that is not a group, onto the current parent
    // of `current` (the node being dragged), and onto any of the moved nodes or into the subtree
    // of one. Accepted: every node of ids, in tree order, becomes the last child of target; the
    // highlight is cleared.
    bool canmove(const std::vector<int>& ids, int current, int target) const;
    bool movenodes(const std::vector<int>& ids, int current, int target);

    // "очистить список": every node and slot gone, the group "Новости" with slot -1, no
    // documents, the slot counter 1; the picture list and the tags text stay.
    void clearlist();
    // A new project: as clearlist, and the picture list and the tags text emptied too.
    void newproject();
    // Removes every node and adds none (a reader builds the tree from nothing); the counters
    // and slots stay.
    void clearnodes();
    // Takes over everything `other` holds (a project read from a file); the listeners hear one
    // reset. The ids of `other`'s nodes stay valid here.
    void replacewith(WorkbenchProject& other);

    void setstate(int id, int nodestate);
    void settext(int id, const QString& nodetext);
    // Writes one field of a slot (a slot below 0 is ignored; the table grows as needed).
    void setattribute(int slot, AttributeField field, const QString& value);
    void setdoc_count(int count);
    void setdoc_slot_counter(int counter);
    // doc_count from the tree: the nodes that are not groups.
    int recountdocuments() const;

    // The long-document highlight: marks per node and the flag that shows them.
    bool highlight_on() const { return highlight_on_; }
    void sethighlight_on(bool on);
    bool longmark(int id) const;
    void setlongmark(int id, bool marked);
    // Clears the flag and every mark.
    void resetpodsvetka();

    // The picture list grows at its end (no reset of per-picture records) or is replaced.
    void appendpicture(const QString& path);
    void setpicturelist(const QStringList& paths);
    void settagstext(const QString& text);

private:
    struct Node {
        int parent = nonode;
        int state = GroupState;
        int slot = 0;
        QString text;
        std::vector<int> children;
        // Kept by the order rebuild.
        mutable int index = -1;
        mutable int row = -1;
        mutable int level = 0;
    };
    const Node* find(int id) const;
    Node* find(int id);
    int newnode(int parentnode, int position, int nodestate, int nodeslot, const QString& nodetext);
    void removesubtree(int id);
    void ensureorder() const;
    void structurechanged() { orderdirty_ = true; }
    void resetall(bool keeplists);
    template <class F> void notify(F&& f) const;
    void clearhighlightafterchange();

    QString programfolder_;
    // The top level's children live in the entry of nonode.
    std::unordered_map<int, Node> nodes_;
    std::vector<DocumentAttributes> attributes_;
    int doc_count_ = 0;
    int doc_slot_counter_ = 1;
    bool highlight_on_ = false;
    std::unordered_map<int, bool> longmarks_;
    QStringList pictures_;
    QString tags_;
    std::vector<DocumentListener*> listeners_;
    mutable std::vector<int> order_;
    mutable bool orderdirty_ = true;
};

// Any document of the project in state 2 (changed, not saved).
bool hasunsaveddocuments(const DocumentSource& project);

} // namespace hv::documents
