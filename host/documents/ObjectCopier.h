#pragma once
#include "IDataBase.h"
#include "IReferenceMap.h"

#include <map>

/// Copies persistent objects from one database into another (or within one), keeping what their
/// references mean. Every object is read into the target through this map:
/// - a reference to an object already copied (or mapped) by this copier names the copy;
/// - a reference to an object of a class that has a copy rule (styles, languages, ...) names what the rule
///   finds or makes in the target;
/// - an owned reference (IPMStream::XferOwnedReference) names a new copy of the owned object;
/// - any other reference keeps its UID within one database and is dropped (kInvalidUID) across two, so
///   that no copy points at an unrelated object.
/// Each source object is copied at most once per copier. Copies are made directly: inside a command they
/// are recorded for undo like any other change.
class PUBLIC_DECL ObjectCopier final : public IReferenceMap
{
public:
    ObjectCopier(IDataBase* source, IDataBase* target);
    ObjectCopier(const ObjectCopier&) = delete;
    ObjectCopier& operator=(const ObjectCopier&) = delete;

    IDataBase* GetSource() const { return fSource; }
    IDataBase* GetTarget() const { return fTarget; }

    /// A new object in the target of the source object's class, with its persistent data (references
    /// mapped); the copy made before when the object was copied already. kInvalidUID when the source
    /// object is not valid or its copy cannot be made. Copies nest as references lead to objects still to
    /// be copied; past kMaxCopyDepth (a damaged chain of based-on styles, say) the copy fails.
    UID Copy(UID source);
    /// The target object that a reference to a source object names (see the class comment).
    UID Map(UID source, bool16 owned = kFalse);
    /// The same rule as Map without the class rules: what a reference to an object of a class without a
    /// rule names. Rules call it for the objects they do not match.
    UID MapByDefault(UID source, bool16 owned);
    /// Makes references to a source object name a target object from now on.
    void SetMapping(UID source, UID target);
    /// The target object a source object is mapped to so far (kInvalidUID when none).
    UID GetMapping(UID source) const;
    /// True when some copy's data could not be read, or copies nested too deep.
    bool16 Failed() const { return fFailed; }
    static constexpr int32 kMaxCopyDepth = 256;

    uint32 MapReference(uint32 uid, bool16 owned) override;

    /// A class's copy rule: the target object that a reference to a source object of the class names
    /// (found there or made there, with copier.Copy for example); kInvalidUID drops the reference.
    typedef UID (*Rule)(ObjectCopier& copier, UID source, bool16 owned);
    /// Gives a class a rule (null takes it away). Host areas and plug-ins set rules when the host starts;
    /// the host forgets them when it stops.
    static void SetRule(ClassID cls, Rule rule);
    static Rule GetRule(ClassID cls);

private:
    IDataBase* fSource;
    IDataBase* fTarget;
    std::map<uint32, uint32> fMap;
    bool16 fFailed = kFalse;
    int32 fDepth = 0;
};
