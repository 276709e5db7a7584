import QtQuick

// What a screen reader comes to under an item: `unread(root)` lists the
// texts on show that it never reads, neither in the accessible tree
// themselves (a role, and a name that says them) nor said by the control or
// the named group around them.
QtObject {
    function isText(item) {
        // Text items: a string `text` and a `fontSizeMode` (editors have none).
        return typeof item.text === "string" && item.fontSizeMode !== undefined
    }
    function isControl(item) {
        return item.clicked !== undefined || item.popup !== undefined || item.moved !== undefined
    }
    function onShow(item, root) {
        for (let i = item; i && i !== root.parent; i = i.parent) {
            if (!i.visible || i.opacity === 0)
                return false
        }
        return true
    }
    function says(item, text) {
        const a = item.Accessible
        return !a.ignored && (a.name.indexOf(text) >= 0 || a.description.indexOf(text) >= 0)
    }
    // A control reads its own face (its name is another test's business); a
    // named group reads what it names.
    function saidAbove(item, root, text) {
        for (let i = item.parent; i && i !== root.parent; i = i.parent) {
            if (isControl(i) || says(i, text))
                return true
        }
        return false
    }
    function unread(root) {
        const out = []
        const visit = item => {
            if (isText(item) && onShow(item, root)) {
                const text = item.text.trim()
                const own = item.Accessible
                const read = !own.ignored && own.role !== Accessible.NoRole && own.name.indexOf(text) >= 0
                if (text.length > 0 && !read && !saidAbove(item, root, text))
                    out.push(text)
            }
            const kids = item.children || []
            for (let i = 0; i < kids.length; ++i)
                visit(kids[i])
        }
        visit(root)
        return out
    }
}
