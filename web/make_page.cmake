# Puts the game's script into the served folder's page, by reference (SCRIPT_SRC); the single
# file packs it inside instead (web/pack_page.py).
file(READ ${TEMPLATE} page)
string(REPLACE "@MORBI_GAME_SCRIPT@" "<script src=\"${SCRIPT_SRC}\"></script>" page "${page}")
file(WRITE ${OUT}.tmp "${page}")
file(RENAME ${OUT}.tmp ${OUT})
