// Checks each call that the front end's native/ makes against the command table that the core prints
// (docs/commands.json, from `orvanta-drive --print-commands`): the command exists, every key sent is one the core reads,
// no key the core requires is left out, and every field of the type a reply is read as is one the core writes.
// Records inside arguments and replies are checked the same way, as are enum names and the kinds of values.
//
// usage: node scripts/check-wire.mjs [native folder] [command table]
import { readdirSync, readFileSync } from "node:fs";
import { basename, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import ts from "typescript";

const here = resolve(fileURLToPath(import.meta.url), "..");
const BRIDGE_CALLS = new Set(["invoke", "invokeForBytes"]);

function compilerOptions() {
  const folder = resolve(here, "../frontend");
  const file = ts.readConfigFile(join(folder, "tsconfig.json"), ts.sys.readFile);
  return ts.parseJsonConfigFileContent(file.config, ts.sys, folder).options;
}

/** The wire's view of a TypeScript type: its parts besides null and undefined, and whether those may stand in. */
function partsOf(type) {
  const members = type.isUnion() ? type.types : [type];
  const flags = (member, flag) => (member.flags & flag) !== 0;
  return {
    parts: members.filter((member) => !flags(member, ts.TypeFlags.Null | ts.TypeFlags.Undefined | ts.TypeFlags.Void)),
    nullable: members.some((member) => flags(member, ts.TypeFlags.Null)),
    missable: members.some((member) => flags(member, ts.TypeFlags.Undefined | ts.TypeFlags.Void)),
  };
}

class WireCheck {
  constructor(program, table) {
    this.checker = program.getTypeChecker();
    this.table = table;
    this.problems = [];
    this.wrappers = new Map();
  }

  report(node, text) {
    const file = node.getSourceFile();
    const { line } = file.getLineAndCharacterOfPosition(node.getStart());
    this.problems.push(`${file.fileName}:${line + 1}: ${text}`);
  }

  /** The function that a call's callee names, through imports. */
  declarationCalled(call) {
    let symbol = this.checker.getSymbolAtLocation(call.expression);
    if (symbol && symbol.flags & ts.SymbolFlags.Alias) symbol = this.checker.getAliasedSymbol(symbol);
    const declaration = symbol?.declarations?.[0];
    if (!declaration) return undefined;
    if (
      ts.isVariableDeclaration(declaration) &&
      declaration.initializer &&
      ts.isFunctionLike(declaration.initializer)
    ) {
      return declaration.initializer;
    }
    return ts.isFunctionLike(declaration) ? declaration : undefined;
  }

  isBridgeCall(call) {
    const declaration = this.declarationCalled(call);
    return (
      declaration !== undefined &&
      basename(declaration.getSourceFile().fileName) === "bridge.ts" &&
      BRIDGE_CALLS.has(declaration.name?.getText())
    );
  }

  /**
   * A function of native/ that passes one of its parameters on as the command name of a bridge call, as a wrapper
   * does: the parameter's position and that call.
   */
  wrapperOf(declaration) {
    if (!declaration || this.wrappers.has(declaration)) return this.wrappers.get(declaration);
    this.wrappers.set(declaration, undefined);
    let found;
    const visit = (node) => {
      if (found) return;
      const inner = ts.isCallExpression(node) ? this.commandCall(node) : undefined;
      const name = inner && node.arguments[inner.position];
      if (name && ts.isIdentifier(name)) {
        const position = declaration.parameters.findIndex((parameter) => parameter.name.getText() === name.text);
        if (position >= 0) found = { position, call: node };
      }
      ts.forEachChild(node, visit);
    };
    if (declaration.body) visit(declaration.body);
    this.wrappers.set(declaration, found);
    return found;
  }

  /** A call of the bridge or of a wrapper: where in it the command's arguments stand, and the wrapper's call. */
  commandCall(call) {
    if (this.isBridgeCall(call)) return { position: 0, inner: undefined };
    const wrapper = this.wrapperOf(this.declarationCalled(call));
    return wrapper && { position: wrapper.position, inner: wrapper };
  }

  checkFile(file) {
    const visit = (node) => {
      if (ts.isCallExpression(node)) this.checkCall(node);
      ts.forEachChild(node, visit);
    };
    visit(file);
  }

  checkCall(call) {
    const found = this.commandCall(call);
    if (!found) return;
    const name = call.arguments[found.position];
    if (!name) return;
    if (!ts.isStringLiteralLike(name)) {
      // The wrapper's own call of the bridge, checked at each call of the wrapper instead.
      if (!(ts.isIdentifier(name) && this.isParameter(name)))
        this.report(call, "the command's name is no literal text");
      return;
    }
    const command = this.table[name.text];
    if (!command) return this.report(call, `no command "${name.text}" in the core`);
    const sent = this.keysSent(call, found, new Map());
    if (sent) this.checkArguments(call, name.text, sent, command.args);
    else this.report(call, `${name.text}: sends arguments whose keys no type names`);
    const isBytes = this.bridgeCallOf(call, found)?.expression.getText() === "invokeForBytes";
    if (isBytes) return this.checkBytes(call, name.text, command.result);
    const reply = this.checker.getAwaitedType(this.checker.getResolvedSignature(call).getReturnType());
    if (reply) this.checkValue(call, `${name.text} reply`, reply, command.result, "read", []);
  }

  isParameter(identifier) {
    const declaration = this.checker.getSymbolAtLocation(identifier)?.valueDeclaration;
    return declaration !== undefined && ts.isParameter(declaration);
  }

  bridgeCallOf(call, found) {
    return found.inner ? this.bridgeCallOf(found.inner.call, this.commandCall(found.inner.call)) : call;
  }

  /** The keys that a call sends, each with its type and whether it may be left out; undefined when unknown. */
  keysSent(call, found, bound) {
    const position = found.position + 1;
    if (!found.inner) {
      const args = call.arguments[position];
      return args ? this.keysOf(args, bound) : new Map();
    }
    const declaration = this.declarationCalled(call);
    const inner = new Map(bound);
    declaration.parameters.forEach((parameter, index) => {
      const symbol = this.checker.getSymbolAtLocation(parameter.name);
      inner.set(symbol, call.arguments[index] ? { node: call.arguments[index], bound } : null);
    });
    return this.keysSent(found.inner.call, this.commandCall(found.inner.call), inner);
  }

  keysOf(node, bound) {
    if (ts.isIdentifier(node)) {
      const symbol = this.checker.getSymbolAtLocation(node);
      if (bound.has(symbol)) {
        const passed = bound.get(symbol);
        return passed ? this.keysOf(passed.node, passed.bound) : new Map();
      }
    }
    if (!ts.isObjectLiteralExpression(node)) return this.keysOfType(this.checker.getTypeAtLocation(node), node);
    const keys = new Map();
    for (const property of node.properties) {
      if (ts.isSpreadAssignment(property)) {
        const spread = this.keysOf(property.expression, bound);
        if (!spread) return undefined;
        for (const [key, sent] of spread) keys.set(key, sent);
      } else if (ts.isPropertyAssignment(property) || ts.isShorthandPropertyAssignment(property)) {
        const type = this.checker.getTypeAtLocation(
          ts.isPropertyAssignment(property) ? property.initializer : property.name,
        );
        keys.set(property.name.getText().replace(/^"|"$/g, ""), { type, missable: partsOf(type).missable });
      }
    }
    return keys;
  }

  /** The keys of a type; of a union, those of every member, which may be left out unless every member has them. */
  keysOfType(type, node) {
    const members = partsOf(type).parts;
    const keys = new Map();
    for (const member of members) {
      const properties = this.checker.getPropertiesOfType(member);
      if (properties.length === 0) return undefined;
      for (const property of properties) {
        const propertyType = this.checker.getTypeOfSymbolAtLocation(property, node);
        const optional = (property.flags & ts.SymbolFlags.Optional) !== 0;
        const missable = optional || partsOf(propertyType).missable || (keys.get(property.name)?.missable ?? false);
        keys.set(property.name, { type: propertyType, missable, members: (keys.get(property.name)?.members ?? 0) + 1 });
      }
    }
    const whole = this.checker.getNonNullableType(type);
    for (const [name, sent] of keys) {
      sent.missable ||= sent.members < members.length;
      // A key that every member has takes the union of their types.
      const common = sent.members > 1 && this.checker.getPropertyOfType(whole, name);
      if (common) sent.type = this.checker.getTypeOfSymbolAtLocation(common, node);
    }
    return members.length > 0 ? keys : undefined;
  }

  checkArguments(call, command, sent, expected) {
    for (const [key, { type }] of sent) {
      if (!(key in expected)) this.report(call, `${command}: sends "${key}", which the core does not read`);
      else this.checkValue(call, `${command} argument "${key}"`, type, expected[key], "send", []);
    }
    for (const [key, shape] of Object.entries(expected)) {
      if (shape.nullable) continue;
      if (!sent.has(key)) this.report(call, `${command}: leaves out "${key}", which the core requires`);
      else if (sent.get(key).missable) this.report(call, `${command}: may leave out "${key}", which the core requires`);
    }
  }

  checkBytes(call, command, result) {
    const isBytes = result === "raw_bytes" || result === "bytes" || result?.list === "integer";
    if (!isBytes) this.report(call, `${command}: is read as bytes, but the core answers ${JSON.stringify(result)}`);
  }

  /**
   * Compares a TypeScript type with the wire form of what the core writes ("read") or reads ("send"). `records` holds
   * the record shapes being compared, innermost last, for the shapes that repeat one of them.
   */
  checkValue(call, where, type, shape, direction, records) {
    if (shape === "json" || shape === "custom" || type.flags & (ts.TypeFlags.Any | ts.TypeFlags.Unknown)) return;
    if (type.flags & ts.TypeFlags.TypeParameter) return;
    const { parts, nullable, missable } = partsOf(type);
    // An optional that the core writes as null must say so: `x?: T` is left out, never null.
    if (shape === "null") {
      if (direction === "read" && parts.length > 0) this.report(call, `${where}: the core answers nothing`);
      return;
    }
    if (shape.nullable !== undefined) {
      if (direction === "read" && !nullable && parts.length > 0) {
        this.report(call, `${where}: the core may write null, which the type does not allow`);
      }
      return this.checkParts(call, where, parts, shape.nullable, direction, records);
    }
    if (direction === "send" && (nullable || missable) && parts.length === 0) return;
    if (direction === "send" && nullable) this.report(call, `${where}: may send null, which the core does not take`);
    this.checkParts(call, where, parts, shape, direction, records);
  }

  checkParts(call, where, parts, shape, direction, records) {
    if (shape.repeats !== undefined) shape = records[records.length - shape.repeats];
    if (shape === "json" || shape === "custom" || parts.length === 0) return;
    if (shape.nullable !== undefined) {
      for (const part of parts) this.checkValue(call, where, part, shape, direction, records);
      return;
    }
    if (shape.enum) return this.checkEnum(call, where, parts, shape.enum, direction);
    for (const part of parts) this.checkPart(call, where, part, shape, direction, records);
  }

  checkEnum(call, where, parts, names, direction) {
    const literals = parts.filter((part) => part.isStringLiteral()).map((part) => part.value);
    if (literals.length < parts.length) {
      const others = parts.filter((part) => !part.isStringLiteral());
      if (others.some((part) => !(part.flags & ts.TypeFlags.StringLike)))
        this.report(call, `${where}: the core uses names`);
      return;
    }
    const unknown = literals.filter((literal) => !names.includes(literal));
    if (direction === "send" && unknown.length) this.report(call, `${where}: the core knows no ${unknown.join(", ")}`);
    const unexpected = names.filter((name) => !literals.includes(name));
    if (direction === "read" && unexpected.length) {
      this.report(call, `${where}: the core may write ${unexpected.join(", ")}, which the type does not allow`);
    }
  }

  checkPart(call, where, part, shape, direction, records) {
    if (part.flags & (ts.TypeFlags.TypeParameter | ts.TypeFlags.Any | ts.TypeFlags.Unknown | ts.TypeFlags.Never))
      return;
    const kindOf = (flag) => (part.flags & flag) !== 0;
    const scalars = {
      string: ts.TypeFlags.StringLike,
      integer: ts.TypeFlags.NumberLike,
      number: ts.TypeFlags.NumberLike,
      boolean: ts.TypeFlags.BooleanLike,
    };
    if (typeof shape === "string" && shape in scalars) {
      if (!kindOf(scalars[shape])) this.report(call, `${where}: the core uses a ${shape} here`);
      return;
    }
    if (shape === "bytes" || shape === "raw_bytes") {
      const isBytes =
        this.checker.isArrayType(part) || /^(Uint8Array|ArrayBuffer)\b/.test(this.checker.typeToString(part));
      if (!isBytes) this.report(call, `${where}: the core uses bytes here`);
      return;
    }
    if (shape.list !== undefined) {
      if (this.checker.isArrayType(part)) {
        const [item] = this.checker.getTypeArguments(part);
        return this.checkValue(call, `${where}[]`, item, shape.list, direction, records);
      }
      const isByteArray = shape.list === "integer" && /^Uint8Array\b/.test(this.checker.typeToString(part));
      if (!isByteArray) this.report(call, `${where}: the core uses a list here`);
      return;
    }
    if (shape.map !== undefined) {
      const index = this.checker.getIndexInfoOfType(part, ts.IndexKind.String);
      if (index) return this.checkValue(call, `${where}{}`, index.type, shape.map, direction, records);
      if (kindOf(ts.TypeFlags.NonPrimitive)) return;
      return this.report(call, `${where}: the core uses a map keyed by text here`);
    }
    if (shape.fields) return this.checkRecord(call, where, part, shape, direction, [...records, shape]);
  }

  checkRecord(call, where, part, shape, direction, records) {
    if (part.flags & ts.TypeFlags.NonPrimitive) return;
    if (!(part.flags & ts.TypeFlags.Object) && !part.isIntersection()) {
      return this.report(call, `${where}: the core uses a record here`);
    }
    if (this.seen(part, shape, direction)) return;
    const properties = this.checker.getPropertiesOfType(part);
    if (properties.length === 0) return;
    const rules = {
      omitted: new Set(shape.omit_empty ?? []),
      defaulted: new Set(shape.or_default ?? []),
      aliases: new Map(Object.entries(shape.aliases ?? {}).map(([key, alias]) => [alias, key])),
    };
    const keys = properties.map((property) => this.checkField(call, where, property, shape, rules, direction, records));
    if (direction !== "send") return;
    for (const key of Object.keys(shape.fields)) {
      if (!keys.includes(key) && !this.mayBeMissing(shape, key, rules)) {
        this.report(call, `${where}: leaves out "${key}", which the core requires`);
      }
    }
  }

  /** Checks one property of a type against the record's field of that key, and gives the key. */
  checkField(call, where, property, shape, rules, direction, records) {
    const inner = `${where}.${property.name}`;
    const key =
      property.name in shape.fields
        ? property.name
        : direction === "send"
          ? rules.aliases.get(property.name)
          : undefined;
    if (key === undefined) {
      const what =
        direction === "read" ? "reads a field that the core never writes" : "sends a field that the core does not read";
      return this.report(call, `${inner}: ${what}`);
    }
    const type = this.checker.getTypeOfSymbolAtLocation(property, call);
    const optional = (property.flags & ts.SymbolFlags.Optional) !== 0 || partsOf(type).missable;
    if (direction === "read" && rules.omitted.has(key) && !optional) {
      this.report(call, `${inner}: the core leaves it out when empty, which the type does not allow`);
    }
    if (direction === "send" && optional && !this.mayBeMissing(shape, key, rules)) {
      this.report(call, `${inner}: may be left out, but the core requires it`);
    }
    // An empty optional that the core leaves out is never written as null.
    const field = shape.fields[key];
    const written = direction === "read" && rules.omitted.has(key) && field.nullable !== undefined;
    this.checkValue(call, inner, type, written ? field.nullable : field, direction, records);
    return key;
  }

  mayBeMissing(shape, key, rules) {
    return shape.fields[key].nullable !== undefined || rules.omitted.has(key) || rules.defaulted.has(key);
  }

  /** Whether this pair was compared already, which ends the comparison of types that hold themselves. */
  seen(type, shape, direction) {
    this.compared ??= new Map();
    const key = `${direction} ${this.checker.typeToString(type)}`;
    const shapes = this.compared.get(key) ?? new Set();
    if (shapes.has(shape)) return true;
    this.compared.set(key, shapes.add(shape));
    return false;
  }
}

/** The problems found, as "file:line: text". */
export function checkWire(nativeFolder, table) {
  const files = readdirSync(nativeFolder)
    .filter((name) => name.endsWith(".ts") && !name.endsWith(".test.ts"))
    .map((name) => join(nativeFolder, name));
  const program = ts.createProgram(files, compilerOptions());
  const check = new WireCheck(program, table);
  for (const file of files) {
    if (basename(file) !== "bridge.ts") check.checkFile(program.getSourceFile(file));
  }
  return check.problems;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const root = resolve(here, "..");
  const nativeFolder = resolve(process.argv[2] ?? join(root, "frontend/src/native"));
  const table = JSON.parse(readFileSync(process.argv[3] ?? join(root, "docs/commands.json"), "utf8"));
  const problems = checkWire(nativeFolder, table);
  for (const problem of problems) console.error(problem.replace(`${root}/`, ""));
  if (problems.length) {
    const count = problems.length === 1 ? "1 mismatch" : `${problems.length} mismatches`;
    console.error(`${count} between the calls of native/ and the core's command table`);
    process.exit(1);
  }
}
