#pragma once
#include "ICommand.h"
#include "IStyleTable.h"
#include "UIDRef.h"

class IPMStream;
class ITextModel;

/// Styles of a document: look-ups and the commands that make, change and apply them.
namespace TextStyleUtils {

/// The style table of a database (one reference), or null: a document's (on its workspace), or that of a
/// database whose root holds styles itself (a library's).
PUBLIC_DECL IStyleTable* QueryStyleTable(IDataBase* db);
/// The boss class of a style kind.
PUBLIC_DECL ClassID StyleClass(StyleKind kind);
/// The kind of a style in a database; false when the UID is no style.
PUBLIC_DECL bool16 GetStyleKind(IDataBase* db, UID style, StyleKind* kind);
/// What a style sets: the attributes of the styles it is based on, root first, each overlaid by the next,
/// its own last. An invalid style sets nothing; a cycle of parents is cut where it closes.
PUBLIC_DECL AttributeBossList GetResolvedAttributes(IDataBase* db, UID style);
/// The style that text, a table or a cell with no style of its own shows (kInvalidUID: the default).
PUBLIC_DECL UID EffectiveStyle(IDataBase* db, StyleKind kind, UID style);

/// A command that makes a style (one reference). Its IUIDData gives the new style once processed. A
/// parent of kInvalidUID means the kind's default style; the default itself is made with the kind's first
/// style. The command fails (kStyleError) when the name is empty or taken within the kind, or the parent
/// is no style of the kind.
PUBLIC_DECL ICommand* CreateStyleCmd(IDataBase* db, StyleKind kind, const PMString& name, UID basedOn,
                                     const AttributeBossList& attrs);
/// Makes a style through CreateStyleCmd; kInvalidUID when the command fails.
PUBLIC_DECL UID CreateStyle(IDataBase* db, StyleKind kind, const PMString& name, UID basedOn,
                            const AttributeBossList& attrs);
/// A command that gives a style a parent and its own attributes (one reference). It fails (kStyleError)
/// for a parent that is no style of the kind, or one that is based on the style itself.
PUBLIC_DECL ICommand* EditStyleCmd(const UIDRef& style, UID basedOn, const AttributeBossList& attrs);
/// A command that applies a paragraph or character style to a range of a strand (see ITextModelCmds).
PUBLIC_DECL ICommand* ApplyStyleCmd(ITextModel* model, int32 start, int32 length, UID style, ClassID strand,
                                    bool16 clearConflicting, bool16 clearAll, bool16 keepCharStyles);

/// Reads or writes an attribute list (each attribute's class and persistent fields); the attributes'
/// references pass through the stream's reference map.
PUBLIC_DECL void XferAttributeBossList(IPMStream* s, AttributeBossList& list);

} // namespace TextStyleUtils
