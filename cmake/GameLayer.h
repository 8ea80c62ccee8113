// Read before every source of the game's folders (citybus_game_layer): the
// game reaches SDL, GL, Bullet, SQLite and Recast only through platform/.
// Each name below is declared by one of those libraries' headers, so a game
// file that includes such a header stops with "attempt to use poisoned".
#pragma GCC poison SDL_Init SDL_CreateWindow
#pragma GCC poison glClear glDrawArrays
#pragma GCC poison btDiscreteDynamicsWorld btSequentialImpulseConstraintSolver
#pragma GCC poison sqlite3_open sqlite3_prepare_v2
#pragma GCC poison rcCreateHeightfield dtAllocNavMesh
#pragma GCC poison curl_easy_init curl_easy_perform
